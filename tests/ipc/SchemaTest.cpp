// The protocol schemas as the services see them: the wire bytes, the
// required fields, and an independent decode by the protocol compiler.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/RuntimeCommon/MessageSerialization.h"
#include "src/RuntimeCommon/QuorRPC.pb.h"
#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"
#include "src/RuntimeCommon/SchemaToolPaths.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Pins down the bytes, field layout and presence rules of the protobuf messages. The tests fill
// generated messages, serialize them, compare the result with literal byte strings built by Bytes,
// and parse it back where reading matters. One test walks the generated descriptors instead, so a
// changed number, type or label shows up even if no sample message uses that field. The last test
// hands serialized bytes to ProtocDecode, which runs protoc on the schema sources, so that check
// does not rely on the generated code that wrote the bytes.
std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Runs `protoc --decode=<type>` over `bytes` with the schema sources and
// returns what it prints.
std::string ProtocDecode(const std::string& schemaFile, const std::string& type, const std::string& bytes) {
  // The file name is fixed, so each call overwrites the input of the one before, and two calls
  // must not overlap.
  const auto input = QuorTest::DriveC() / "decode-input.bin";
  {
    // The inner block closes the stream, which flushes it, before the shell opens the file for
    // reading. Binary mode keeps bytes such as 0x0a from being translated.
    std::ofstream file(input, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // The message goes in through a file because a pipe opened with "r" only carries output back.
  // Quotes keep paths with spaces in one piece, and 2>&1 adds protoc's error text to the returned
  // string, so a failed comparison shows the cause.
  const std::string command = std::string("'") + QUOR_PROTOC_PATH + "' --decode=" + type + " -I'" + QUOR_SCHEMA_DIR +
                              "' '" + QUOR_SCHEMA_DIR + "/" + schemaFile + "' < '" + input.string() + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  // fread may fill only part of the buffer, so exactly n bytes are appended; a count of zero ends
  // the loop.
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose yields a wait status, not the bare exit code: on Linux an exit code of 1 shows as 256.
  // The extra line makes an exact comparison fail even when the decoded text itself was right.
  const int status = pclose(pipe);
  if (status != 0) output += "\n[protoc exit status " + std::to_string(status) + "]";
  return output;
}

// SerializePartialToString skips the check for required fields, so it can produce the incomplete
// messages that a peer might send. ParseFromString does make the check and returns false, as does
// Quor::SerializeMessage on the sending side.
TEST(Schema, RequiredFieldsDecideParsingAndSerializing) {
  // A reply carrying everything but Error: a service answer the client must
  // not accept.
  Quor::ServerResponse noError;
  noError.set_dataaddress("QuorData_Orientation");
  noError.set_errorcode(0);
  noError.mutable_version()->set_major_num(1);
  noError.set_booldata(true);
  noError.set_stringdata("x");
  std::string bytes;
  ASSERT_TRUE(noError.SerializePartialToString(&bytes));
  Quor::ServerResponse parsed;
  EXPECT_FALSE(parsed.ParseFromString(bytes));

  // A required field inside a nested message counts too.
  Quor::ServerResponse nestedMissing;
  // The outer required field is set here, so the refusal can only come from the headset
  // information, which has a serial number but is otherwise incomplete.
  nestedMissing.set_error(false);
  nestedMissing.mutable_headsethardwareinfo()->set_serialnumber("S1");
  ASSERT_TRUE(nestedMissing.SerializePartialToString(&bytes));
  EXPECT_FALSE(parsed.ParseFromString(bytes));

  Quor::ServerResponse onlyError;
  onlyError.set_error(true);
  ASSERT_TRUE(Quor::SerializeMessage(onlyError, bytes));
  // The tag is the field number shifted left by three, plus the wire type: 1 * 8 + 0 = 0x08, a
  // varint, followed by 0x01 for true.
  EXPECT_EQ(bytes, Bytes({0x08, 0x01}));
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_TRUE(parsed.error());
  // The first bytes parsed into this object carried an error code. ParseFromString clears the
  // message before reading, so nothing is left over from the earlier attempts.
  EXPECT_FALSE(parsed.has_errorcode());

  Quor::ServiceCommand command;
  EXPECT_FALSE(Quor::SerializeMessage(command, bytes));
  // The string still held the two bytes of the previous message, so this shows that a refused call
  // empties its output and a caller cannot send stale bytes by mistake.
  EXPECT_TRUE(bytes.empty());
  command.set_op(Quor::ServiceCommand::KEEPALIVE);
  ASSERT_TRUE(Quor::SerializeMessage(command, bytes));
  EXPECT_EQ(bytes, Bytes({0x08, 0x02}));

  Quor::CompositorClientRequest request;
  request.set_messagetype(Quor::NEW_CLIENT);
  request.mutable_clientinfo()->set_protocolversion(18);  // clientType unset
  // The outer message has its only required field, messageType, so it is the incomplete clientInfo
  // that stops serialization.
  EXPECT_FALSE(Quor::SerializeMessage(request, bytes));
}

// Protobuf widens a negative enum value to 64 bits and writes seven bits per byte, lowest first,
// which takes ten bytes. For -65536 the low 14 bits are zero, giving 0x80 0x80; the next seven
// have their upper five set, giving 0x7c, or 0xfc with the continuation bit; six bytes of 0xff
// follow, and 0x01 holds the last bit.
TEST(Schema, NegativeClientTypeIsATenByteVarint) {
  Quor::CompositorClientRequest request;
  request.set_messagetype(Quor::NEW_CLIENT);
  auto* info = request.mutable_clientinfo();
  info->set_protocolversion(18);
  info->set_clienttype(Quor::INTERNAL_NO_DISPLAY);
  std::string bytes;
  ASSERT_TRUE(Quor::SerializeMessage(request, bytes));
  // messageType 0; clientInfo (field 3, 13 bytes): protocolVersion 18, then
  // clientType -65536 sign-extended to 64 bits.
  EXPECT_EQ(bytes, Bytes({0x08, 0x00, 0x1a, 0x0d, 0x08, 0x12, 0x10, 0x80, 0x80, 0xfc, 0xff, 0xff, 0xff, 0xff, 0xff,
                          0xff, 0x01}));

  Quor::CompositorClientRequest back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  EXPECT_EQ(back.clientinfo().clienttype(), -65536);
  // The same value seen as unsigned 32 bits: 4294967296 - 65536 = 0xFFFF0000.
  EXPECT_EQ(static_cast<uint32_t>(back.clientinfo().clienttype()), 0xFFFF0000u);
}

// The tag 0x1d is field 3 with wire type 5 (3 * 8 + 5 = 29), repeated before each little-endian
// float: 1.0f is 0x3f800000 and 2.0f is 0x40000000. A packed field would instead write one tag,
// 0x1a, and a length of 8. The matrix is serialized by itself, so no tag of the outer message
// precedes it.
TEST(Schema, MatrixValuesAreWrittenOneTagPerValue) {
  Quor::ServerResponse response;
  response.set_error(false);
  auto* matrix = response.mutable_matrixdata();
  matrix->add_values(1.0f);
  matrix->add_values(2.0f);
  std::string bytes;
  ASSERT_TRUE(Quor::SerializeMessage(*matrix, bytes));
  EXPECT_EQ(bytes, Bytes({0x1d, 0x00, 0x00, 0x80, 0x3f, 0x1d, 0x00, 0x00, 0x00, 0x40}));
}

// Descriptor::field(i) follows the order of declaration, not of numbers, so the rows below must
// too: needsDirectScreenAccess (13) stands before boolData (12), and stringData (13) before
// headsetHardwareInfo (12).
TEST(Schema, FieldNumbersTypesAndDeclarationOrder) {
  using FD = google::protobuf::FieldDescriptor;
  struct Field {
    const char* name;
    int number;
    FD::Label label;
    FD::Type type;
  };
  struct Case {
    const google::protobuf::Descriptor* message;
    std::vector<Field> fields;
  };
  const std::vector<Case> cases = {
      {Quor::ServiceCommand::descriptor(),
       {{"op", 1, FD::LABEL_REQUIRED, FD::TYPE_ENUM},
        {"datatype", 2, FD::LABEL_OPTIONAL, FD::TYPE_INT32},
        {"processId", 3, FD::LABEL_OPTIONAL, FD::TYPE_UINT64},
        {"protocolVersion", 4, FD::LABEL_OPTIONAL, FD::TYPE_INT32},
        {"manualCalibrationPoint", 5, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"tickTime", 6, FD::LABEL_OPTIONAL, FD::TYPE_FLOAT},
        {"whichEye", 7, FD::LABEL_OPTIONAL, FD::TYPE_ENUM},
        {"currentTimingEventdata", 9, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"profileId", 10, FD::LABEL_OPTIONAL, FD::TYPE_INT32},
        {"isInternal", 11, FD::LABEL_OPTIONAL, FD::TYPE_BOOL},
        {"needsDirectScreenAccess", 13, FD::LABEL_OPTIONAL, FD::TYPE_BOOL},
        {"boolData", 12, FD::LABEL_OPTIONAL, FD::TYPE_BOOL},
        {"intData", 14, FD::LABEL_OPTIONAL, FD::TYPE_SINT64},
        {"intData2", 15, FD::LABEL_OPTIONAL, FD::TYPE_SINT64},
        {"stringPlayFilePath", 16, FD::LABEL_OPTIONAL, FD::TYPE_STRING},
        {"eyeLEDBrightness", 17, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE}}},
      {Quor::ServerResponse::descriptor(),
       {{"Error", 1, FD::LABEL_REQUIRED, FD::TYPE_BOOL},
        {"dataAddress", 2, FD::LABEL_OPTIONAL, FD::TYPE_STRING},
        {"errorCode", 3, FD::LABEL_OPTIONAL, FD::TYPE_INT32},
        {"version", 4, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"calibrationData", 5, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"projectionData", 6, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"matrixData", 7, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"capabilities", 8, FD::LABEL_OPTIONAL, FD::TYPE_INT32},
        {"boolData", 9, FD::LABEL_OPTIONAL, FD::TYPE_BOOL},
        {"intData", 10, FD::LABEL_OPTIONAL, FD::TYPE_SINT64},
        {"intData2", 11, FD::LABEL_OPTIONAL, FD::TYPE_SINT64},
        {"stringData", 13, FD::LABEL_OPTIONAL, FD::TYPE_STRING},
        {"headsetHardwareInfo", 12, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"eyeLEDInfo", 14, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE}}},
      {Quor::CompositorClientRequest::descriptor(),
       {{"messageType", 1, FD::LABEL_REQUIRED, FD::TYPE_ENUM},
        {"clientGUID", 2, FD::LABEL_OPTIONAL, FD::TYPE_STRING},
        {"clientInfo", 3, FD::LABEL_OPTIONAL, FD::TYPE_MESSAGE},
        {"processId", 4, FD::LABEL_OPTIONAL, FD::TYPE_INT64},
        {"protocolVersion", 5, FD::LABEL_OPTIONAL, FD::TYPE_INT32}}},
      {Quor::CompositorServiceReply::descriptor(),
       {{"messageType", 1, FD::LABEL_OPTIONAL, FD::TYPE_ENUM},
        {"wasSuccessful", 2, FD::LABEL_OPTIONAL, FD::TYPE_BOOL},
        {"responseString", 3, FD::LABEL_OPTIONAL, FD::TYPE_STRING},
        {"responseDetail", 4, FD::LABEL_OPTIONAL, FD::TYPE_ENUM},
        {"sharedMemAddr", 5, FD::LABEL_OPTIONAL, FD::TYPE_STRING}}},
  };
  for (const auto& c : cases) {
    // The count must match before the loop, since i also indexes the expected rows. It also
    // catches a field added to the schema without a row here.
    ASSERT_EQ(c.message->field_count(), static_cast<int>(c.fields.size())) << c.message->full_name();
    for (int i = 0; i < c.message->field_count(); ++i) {
      const FD* field = c.message->field(i);
      const Field& want = c.fields[static_cast<size_t>(i)];
      SCOPED_TRACE(c.message->full_name() + "." + want.name);
      EXPECT_EQ(field->name(), want.name);
      EXPECT_EQ(field->number(), want.number);
      EXPECT_EQ(field->label(), want.label);
      EXPECT_EQ(field->type(), want.type);
    }
  }
  // Ties the declaration to the byte layout checked in MatrixValuesAreWrittenOneTagPerValue.
  EXPECT_FALSE(Quor::ServerResponse::MatrixData::descriptor()->FindFieldByName("values")->is_packed());
  // ProtocDecode depends on these names: its callers pass the package as part of the type, as in
  // Quor.ServiceCommand, and the schema by its file name.
  EXPECT_EQ(Quor::ServerResponse::descriptor()->file()->package(), "Quor");
  EXPECT_EQ(Quor::CompositorClientRequest::descriptor()->file()->name(), "QuorRPCCompositor.proto");
  EXPECT_EQ(Quor::ServiceCommand::descriptor()->file()->name(), "QuorRPC.proto");
  // The gaps in the operation list are real: the service never sends them.
  EXPECT_FALSE(Quor::ServiceCommand::Operation_IsValid(12));
  EXPECT_FALSE(Quor::ServiceCommand::Operation_IsValid(22));
  // Enum values travel as bare numbers, so renumbering one would change what an already built peer
  // understands without any parse error.
  EXPECT_EQ(Quor::ServiceCommand::SETEYELEDBRIGHTNESS, 37);
  EXPECT_EQ(Quor::CompositorServiceReply::UNKNOWN_COMMAND, 15);
  EXPECT_FALSE(Quor::CompositorServiceReply::DetailType_IsValid(8));
}

// An unset optional field reads as its default, so false or zero alone does not tell whether the
// sender set it; only the has_ accessor does.
TEST(Schema, DefaultsAndPresence) {
  Quor::ServiceCommand command;
  EXPECT_FALSE(command.has_isinternal());
  EXPECT_FALSE(command.isinternal());
  EXPECT_FALSE(command.has_needsdirectscreenaccess());
  Quor::Version version;
  // Reading through the getters leaves the fields unset, which the next check confirms.
  EXPECT_EQ(version.major_num() + version.minor_num() + version.build_num(), 0);
  EXPECT_FALSE(version.has_major_num());
  Quor::CompositorClientRequest::ClientInfo info;
  EXPECT_FALSE(info.disabletimewarp() || info.disableblending() || info.disablefading() || info.disabledistortion());
  // An enum's default is its first declared value, which for the client type
  // is the negative one.
  EXPECT_EQ(info.clienttype(), Quor::INTERNAL_NO_DISPLAY);
}

TEST(Schema, GarbageDoesNotParse) {
  const std::vector<std::string> garbage = {
      Bytes({0xff, 0xff, 0xff}),                    // truncated varint tag
      Bytes({0x08}),                                // tag without a value
      Bytes({0x12, 0x10, 'a'}),                     // string longer than the input
      Bytes({0x08, 0x01, 0x07}),                    // wire type 7 does not exist
      Bytes({0x08, 0x01, 0x2a, 0x05, 0x08, 0x01}),  // nested message cut short
  };
  for (const auto& bytes : garbage) {
    Quor::ServerResponse response;
    EXPECT_FALSE(response.ParseFromString(bytes)) << testing::PrintToString(bytes);
    // This message has no required field, so its refusal comes from the malformed bytes alone,
    // whereas ServerResponse would also refuse some of these inputs for lack of Error. In the last
    // input, field 5 is a string here and a nested message there, but it announces five bytes and
    // has two in both.
    Quor::CompositorServiceReply reply;
    EXPECT_FALSE(reply.ParseFromString(bytes)) << testing::PrintToString(bytes);
  }
}

TEST(Schema, ProtocDecodesTheModulesBytes) {
  Quor::ServiceCommand command;
  command.set_op(Quor::ServiceCommand::SETEYELEDBRIGHTNESS);
  command.set_processid(4242);
  command.set_protocolversion(18);
  command.set_needsdirectscreenaccess(true);
  // A sint64 is zigzag encoded, so -3 is stored as 5 in one byte; reading it as a plain int64
  // would print 5.
  command.set_intdata(-3);
  // The value has single backslashes. protoc escapes each one in its text output, and the C++
  // literal escapes them again, hence four in the expected text.
  command.set_stringplayfilepath("C:\\rec\\a.bin");
  // Both fractions are exact in binary, so their printed form has no rounding digits.
  command.mutable_eyeledbrightness()->set_left(0.5f);
  command.mutable_eyeledbrightness()->set_right(0.25f);
  std::string bytes;
  ASSERT_TRUE(Quor::SerializeMessage(command, bytes));
  EXPECT_EQ(ProtocDecode("QuorRPC.proto", "Quor.ServiceCommand", bytes),
            "op: SETEYELEDBRIGHTNESS\n"
            "processId: 4242\n"
            "protocolVersion: 18\n"
            "needsDirectScreenAccess: true\n"
            "intData: -3\n"
            "stringPlayFilePath: \"C:\\\\rec\\\\a.bin\"\n"
            "eyeLEDBrightness {\n"
            "  left: 0.5\n"
            "  right: 0.25\n"
            "}\n");

  Quor::CompositorClientRequest request;
  request.set_messagetype(Quor::NEW_CLIENT);
  request.set_clientguid("0a1b");
  request.mutable_clientinfo()->set_protocolversion(18);
  request.mutable_clientinfo()->set_clienttype(Quor::INTERNAL_NO_DISPLAY);
  request.mutable_clientinfo()->set_clientapi(Quor::OPENGL);
  ASSERT_TRUE(Quor::SerializeMessage(request, bytes));
  // The bytes hold only numbers; protoc finds the enum names in the schema sources, so this also
  // compares those with the generated constants.
  EXPECT_EQ(ProtocDecode("QuorRPCCompositor.proto", "Quor.CompositorClientRequest", bytes),
            "messageType: NEW_CLIENT\n"
            "clientGUID: \"0a1b\"\n"
            "clientInfo {\n"
            "  protocolVersion: 18\n"
            "  clientType: INTERNAL_NO_DISPLAY\n"
            "  clientApi: OPENGL\n"
            "}\n");
}

}  // namespace
