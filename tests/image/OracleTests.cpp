// Every file of the public test suites in tests/image/data against the
// expected pixels of an independent decoder (ORACLE.tsv: SHA-256 of the
// image as RGBA8, top row first). A file the decoders accept must give the
// oracle's pixels; a file they reject must fail with the decoder's own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "render/image/Image.h"
#include "tests/image/Sha256.h"
#include "tests/image/TestImages.h"

namespace {

using Quor::Image;
using Quor::ImageFormat;
using QuorTest::DecodeError;
using QuorTest::ImageDataDir;
using QuorTest::ReadFile;
using QuorTest::Sha256Hex;
using QuorTest::ToRgba;

struct OracleRow {
  std::string width, height, mode, sha, status, shaMsb16, note;
};

std::map<std::string, OracleRow> ReadOracle(const std::filesystem::path& dir) {
  std::ifstream in(dir / "ORACLE.tsv");
  std::map<std::string, OracleRow> rows;
  std::string line;
  std::getline(in, line);  // the column names
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    fields.resize(8);
    rows[fields[0]] = {fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]};
  }
  return rows;
}

class Oracle : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto dir = ImageDataDir();
    if (!dir) GTEST_SKIP() << "no test images at " << QUOR_IMAGE_TEST_DATA << " (tests/image/data of the source tree)";
    dir_ = *dir;
    rows_ = ReadOracle(dir_);
    ASSERT_GT(rows_.size(), 200u);
  }

  std::vector<std::string> FilesIn(const std::string& folder, const std::string& extension) const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / folder)) {
      if (entry.path().extension() != extension) continue;
      files.push_back(entry.path().lexically_relative(dir_).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  // The decoded layer against the oracle row `key`.
  void ExpectPixels(const Image& image, size_t layer, const std::string& key, bool ignoreAlpha = false) {
    SCOPED_TRACE(key);
    const auto row = rows_.find(key);
    ASSERT_NE(row, rows_.end()) << "no oracle row";
    ASSERT_EQ(row->second.status, "ok") << "the oracle rejects the file: " << row->second.note;
    EXPECT_EQ(std::to_string(image.size().width), row->second.width);
    EXPECT_EQ(std::to_string(image.size().height), row->second.height);
    // 16-bit grey: the oracle's plain hash clamps instead of reducing; its
    // high-byte hash is the one to match.
    const std::string& expected = row->second.shaMsb16 != "-" ? row->second.shaMsb16 : row->second.sha;
    EXPECT_EQ(Sha256Hex(ToRgba(image, layer, ignoreAlpha)), expected) << ToString(image.format());
  }

  std::filesystem::path dir_;
  std::map<std::string, OracleRow> rows_;
};

// PngSuite names give the bit depth in their last two digits; files whose
// name starts with "x" are corrupt.
TEST_F(Oracle, PngFiles) {
  int accepted = 0;
  for (const std::string& file : FilesIn("", ".png")) {
    SCOPED_TRACE(file);
    Image image;
    const std::string error = DecodeError(image, ReadFile(dir_ / file));
    const std::string name = std::filesystem::path(file).stem().string();
    const bool suiteName = file.starts_with("pngsuite/") && name.size() == 8;
    if (suiteName && name[0] == 'x') {
      EXPECT_NE(error, "(decoded)") << "a corrupt file was accepted";
      EXPECT_FALSE(error.empty());
      continue;
    }
    const std::string depth = suiteName ? name.substr(6) : "08";
    if (depth == "01" || depth == "02" || depth == "04") {
      EXPECT_EQ(error, "only 8-bits per component is allowed");
      continue;
    }
    ASSERT_EQ(error, "(decoded)");
    ASSERT_EQ(image.layerCount(), 1u);
    ExpectPixels(image, 0, file);
    ++accepted;
  }
  EXPECT_GE(accepted, 80);
}

// Only uncompressed 24- and 32-bit bitmaps whose size field is 0 or counts
// packed rows are read; of the suite that is one file. Its fourth bytes are
// kept as alpha, which the oracle ignores.
TEST_F(Oracle, BmpFiles) {
  const std::set<std::string> acceptedFiles = {"bmpsuite/q/rgb32fakealpha.bmp"};
  // One file for each way to fail, with the exact text.
  const std::map<std::string, std::string> texts = {
      {"bmpsuite/b/badplanes.bmp", "Invalid number of planes: 30000"},
      {"bmpsuite/g/pal8os2.bmp", "Invalid number of planes: 0"},
      {"bmpsuite/b/badbitcount.bmp", "Only 32 or 24 bit RGB bitmaps are supported currently: 30000"},
      {"bmpsuite/g/pal8.bmp", "Only 32 or 24 bit RGB bitmaps are supported currently: 8"},
      {"bmpsuite/g/rgb16.bmp", "Only 32 or 24 bit RGB bitmaps are supported currently: 16"},
      {"bmpsuite/g/rgb32bf.bmp", "Only uncompressed bitmaps are supported currently: 3"},
      {"bmpsuite/q/rgb24jpeg.bmp", "Only uncompressed bitmaps are supported currently: 4"},
      {"bmpsuite/q/rgb24png.bmp", "Only uncompressed bitmaps are supported currently: 5"},
      {"bmpsuite/g/pal8rle.bmp", "Only uncompressed bitmaps are supported currently: 1"},
      // Padded 24-bit rows counted by the size field.
      {"bmpsuite/g/rgb24.bmp", "Unexpected bitmap size: 24384, 24576"},
      // 3000000 x 2000000 claimed by a 24 kB file: no allocation happens.
      {"bmpsuite/b/reallybig.bmp", "Unexpected bitmap size: 18000000000000, 2129587950"},
  };
  const char* const prefixes[] = {"Bitmap is too small for header: ", "Invalid number of planes: ",
                                  "Only uncompressed bitmaps are supported currently: ", "Invalid image size ",
                                  "Only 32 or 24 bit RGB bitmaps are supported currently: ", "Unexpected bitmap size: ",
                                  "Image length is too small"};
  const auto files = FilesIn("bmpsuite", ".bmp");
  EXPECT_EQ(files.size(), 72u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Image image;
    const std::string error = DecodeError(image, ReadFile(dir_ / file));
    if (acceptedFiles.count(file) != 0) {
      ASSERT_EQ(error, "(decoded)");
      EXPECT_EQ(image.format(), ImageFormat::BGRA8);
      ExpectPixels(image, 0, file, /*ignoreAlpha=*/true);
      continue;
    }
    if (const auto text = texts.find(file); text != texts.end()) {
      EXPECT_EQ(error, text->second);
      continue;
    }
    bool known = false;
    for (const char* prefix : prefixes) known = known || error.starts_with(prefix);
    EXPECT_TRUE(known) << error;
  }
}

// The one cube map without mip levels gives all six faces in file order;
// the oracle has a row for each face.
TEST_F(Oracle, DdsFiles) {
  Image image;
  ASSERT_EQ(DecodeError(image, ReadFile(dir_ / "dds/Cubemap_DDS_BC1.dds")), "(decoded)");
  ASSERT_EQ(image.format(), ImageFormat::DXT1);
  ASSERT_EQ(image.layerCount(), 6u);
  for (size_t face = 0; face < 6; ++face) {
    ExpectPixels(image, face, "dds/Cubemap_DDS_BC1.dds#face" + std::to_string(face) + "_mip0");
  }
  ExpectPixels(image, 0, "dds/Cubemap_DDS_BC1.dds");

  Image other;
  EXPECT_EQ(DecodeError(other, ReadFile(dir_ / "dds/Cubemap_DDS_BC1_M.dds")), "mip maps are not supported");
  EXPECT_EQ(DecodeError(other, ReadFile(dir_ / "dds/magnum_dxt1-cube-mips.dds")), "mip maps are not supported");
}

}  // namespace
