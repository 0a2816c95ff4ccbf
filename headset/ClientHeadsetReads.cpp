// The typed reads of the shared records and the version, hardware and
// capability queries.
#include <cstring>
#include <mutex>

#include "common/errors/CurrentExceptionText.h"
#include "common/logging/LogStream.h"
#include "common/trace/TraceHooks.h"
#include "headset/ClientHeadsetImpl.h"
#include "ipc/StorageSize.h"
#include "ipc/contracts/Versions.h"

namespace Quor {

using QuorPublic::ErrorCode;

// Copies the shared records into local memory for the query operations, and asks the runtime
// directly for what no record holds. The typed reads first check that the client is initialised
// and the type registered, then copy from the open region. Image reads go through buffers that the
// object keeps and guards with imageBufferMutex_. Version, hardware and capability queries travel
// through SendCommand instead, and GetSoftwareVersions combines both ways.
ErrorCode ClientHeadsetImpl::registrationStatus(DataType type, bool checkRegistration) {
  // Tested first, so a client that was never initialised hears about that and not about a missing
  // registration.
  if (!initialised()) return ErrorCode::API_InitNotCalled;
  if (checkRegistration && !HasRegistration(type)) return ErrorCode::API_NotRegistered;
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::readHeadsetState(HeadsetStateRecord& out, bool checkRegistration) {
  const ErrorCode status = registrationStatus(DataType::HeadsetState, checkRegistration);
  if (status != ErrorCode::None) return status;
  // A type can be registered and still have no readable region, for instance after a lost
  // connection closed them; that is why this code differs from API_NotRegistered.
  return sharedData_.read(DataType::HeadsetState, &out, sizeof out) ? ErrorCode::None : ErrorCode::Connect_NotConnected;
}

ErrorCode ClientHeadsetImpl::readGaze(GazeRecord& out, bool checkRegistration) {
  const ErrorCode status = registrationStatus(DataType::Gaze, checkRegistration);
  if (status != ErrorCode::None) return status;
  return sharedData_.read(DataType::Gaze, &out, sizeof out) ? ErrorCode::None : ErrorCode::Connect_NotConnected;
}

// There is no way round the registration check here, which is why the metrics queries add the
// registration before they call.
ErrorCode ClientHeadsetImpl::readMetrics(MetricsRecord& out) {
  const ErrorCode status = registrationStatus(DataType::Metrics, true);
  if (status != ErrorCode::None) return status;
  return sharedData_.read(DataType::Metrics, &out, sizeof out) ? ErrorCode::None : ErrorCode::Connect_NotConnected;
}

ErrorCode ClientHeadsetImpl::readPose(PoseRecord& out, bool checkRegistration) {
  if (!initialised()) return ErrorCode::API_InitNotCalled;
  // The render thread reads the pose every frame: one load of the wanted
  // set's bits in the place of taking and letting go of its lock, which
  // cost about as much as the copy of the record.
  const uint32_t wanted = wantedBits_.load(std::memory_order_acquire);
  // Both tests use the same snapshot of the bits, so a registration changing meanwhile cannot make
  // them disagree with the blanking below.
  const bool wantPosition = (wanted & WantedTypes::Bit(DataType::Position)) != 0;
  const bool wantOrientation = (wanted & WantedTypes::Bit(DataType::Orientation)) != 0;
  // One of the two types is enough, since the Position and Orientation regions both yield a
  // PoseRecord.
  if (checkRegistration && !wantPosition && !wantOrientation) return ErrorCode::API_NotRegistered;
  if (!sharedData_.readFirst(DataType::Position, DataType::Orientation, &out, sizeof out)) {
    return ErrorCode::Connect_NotConnected;
  }
  // The region may hold more than the application registered for, so the unwanted part of entry 0
  // is zeroed. With Orientation alone, the position becomes zeros and the orientation stays.
  // Entries 1 and 2 are left as read.
  PoseEntry& headset = out.entries[0];
  if (!wantPosition) std::memset(headset.position, 0, sizeof headset.position);
  if (!wantOrientation) {
    std::memset(headset.orientation, 0, sizeof headset.orientation);
    std::memset(headset.orientation2, 0, sizeof headset.orientation2);
  }
  return ErrorCode::None;
}

// The caller holds imageBufferMutex_ and passes a buffer of at least size bytes, which must also
// cover an ImageHeader.
ErrorCode ClientHeadsetImpl::readImage(DataType type, std::unique_ptr<uint8_t[]>& buffer, size_t size) {
  const ErrorCode status = registrationStatus(type, true);
  if (status != ErrorCode::None) return status;
  // A copy that is not whole is taken again, up to three times in total. A missing region or an
  // error in the header ends the loop at once, because a further try is meant only for incomplete
  // copies.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Optional<bool> whole = sharedData_.readStamped(type, buffer.get(), size);
    if (!whole) return ErrorCode::Connect_NotConnected;
    ImageHeader header;
    std::memcpy(&header, buffer.get(), sizeof header);
    if (header.error != 0) return static_cast<ErrorCode>(header.error);
    if (*whole) return ErrorCode::None;
  }
  return ErrorCode::Data_UnreadableNotFound;
}

// out->data points into a buffer that this object owns: the caller must not free it, and the next
// fetch of the same type overwrites it. The lock covers the filling only, not the caller's later
// use of the pixels.
ErrorCode ClientHeadsetImpl::fillImage(DataType type, int kind, QuorPublic::ImageData* out) {
  const size_t size = static_cast<size_t>(GetStorageSize(type, kProtocolVersion));
  std::lock_guard<std::mutex> lock(imageBufferMutex_);
  std::unique_ptr<uint8_t[]>& buffer = type == DataType::EyeImage ? eyeImageBuffer_ : positionImageBuffer_;
  // Allocated on first use and then kept. The size depends only on the type and a constant
  // protocol version, so the buffer never has to grow.
  if (!buffer) buffer = std::make_unique<uint8_t[]>(size);
  if (!out) return ErrorCode::API_NullOutPointersOnly;
  const ErrorCode result = readImage(type, buffer, size);
  if (result != ErrorCode::None) return result;
  ImageHeader header;
  std::memcpy(&header, buffer.get(), sizeof header);
  *out = {};
  out->timestamp = header.frameStamp * 1000;
  out->kind = kind;
  out->data = buffer.get() + kImageDataOffset;
  // A count beyond the region would send the caller past the buffer.
  const uint64_t capacity = size - kImageDataOffset - kImageTrailerSize;
  // With a capacity of 1000, a count of 1200 is reported as 1000 and 800 stays 800. The capacity
  // is an unsigned difference, so the region size must be no smaller than the data offset plus the
  // trailer.
  out->byteCount = header.byteCount <= capacity ? header.byteCount : capacity;
  return ErrorCode::None;
}

// The buffer allocation in fillImage can throw; the catch keeps that from reaching the
// application.
ErrorCode ClientHeadsetImpl::GetEyeImageData(QuorPublic::ImageData* out) {
  try {
    return fillImage(DataType::EyeImage, 0, out);
  } catch (...) {
    LogStream(LogLevel::Error, "GetEyeImageData: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::GetPositionImageData(QuorPublic::ImageData* out) {
  try {
    return fillImage(DataType::PositionImage, 1, out);
  } catch (...) {
    LogStream(LogLevel::Error, "GetPositionImageData: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

// Not a cheap read: it waits for the runtime up to the command time-out, and when no reply comes
// SendCommand closes the open regions too. The out value is written on success only.
ErrorCode ClientHeadsetImpl::askRuntimeVersion(RuntimeVersion& out) {
  if (!initialised()) return ErrorCode::API_InitNotCalled;
  ServerResponse reply;
  const ErrorCode result = SendCommand(ServiceCommand::RUNTIMEINFO, &reply);
  if (result != ErrorCode::None) return result;
  out.major = reply.version().major_num();
  out.minor = reply.version().minor_num();
  out.build = reply.version().build_num();
  return ErrorCode::None;
}

ErrorCode ClientHeadsetImpl::CheckSoftwareVersions() {
  try {
    logCheckSoftwareVersions();
    RuntimeVersion version;
    const ErrorCode result = askRuntimeVersion(version);
    if (result != ErrorCode::None) return result;
    // The minor number alone decides: 0.0 counts as too old and 0.1 passes. The major and build
    // numbers are not looked at.
    return version.minor == 0 ? ErrorCode::Connect_RuntimeVersionTooOld : ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to check the version of the Quor runtime service: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

ErrorCode ClientHeadsetImpl::GetSoftwareVersions(QuorPublic::SoftwareVersions* out) {
  try {
    logGetSoftwareVersions();
    if (!out) return ErrorCode::API_NullOutPointersOnly;
    QuorPublic::SoftwareVersions versions{};
    versions.clientMajor = kClientVersionMajor;
    versions.clientMinor = kClientVersionMinor;
    versions.clientBuild = 0;
    versions.clientProtocol = kProtocolVersion;
    // -1 marks a number that could not be obtained, so it cannot be mistaken for a real version 0.
    versions.runtimeMajor = versions.runtimeMinor = versions.runtimeBuild = -1;
    versions.firmware = -1;
    versions.fixedA = 51;
    versions.fixedB = 40;
    RuntimeVersion runtime;
    const ErrorCode versionResult = askRuntimeVersion(runtime);
    if (versionResult == ErrorCode::None) {
      versions.runtimeMajor = runtime.major;
      versions.runtimeMinor = runtime.minor;
      versions.runtimeBuild = runtime.build;
    }
    HeadsetStateRecord state;
    // Attempted even when the version request failed, so the caller gets whichever half is
    // available. It needs a HeadsetState registration; without one the firmware stays -1 and the
    // call returns API_NotRegistered unless the version request failed first.
    ErrorCode stateResult = readHeadsetState(state);
    // A record the service marks as failed is a failed read.
    if (stateResult == ErrorCode::None && state.error != 0) stateResult = static_cast<ErrorCode>(state.error);
    if (stateResult == ErrorCode::None) {
      versions.firmware = static_cast<int32_t>(state.firmwareVersion);
      versions.tooOldHeadset = state.tooOldHeadset;
    }
    *out = versions;
    // The struct has been filled by now even when an error is returned. If both halves failed, the
    // version request's error wins.
    return versionResult != ErrorCode::None ? versionResult : stateResult;
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to check the version of the Quor runtime service: ") << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

namespace {
// At most 255 bytes of the text, 7-bit characters only, zero-filled.
void CopyHardwareText(char (&field)[256], const std::string& text) {
  std::memset(field, 0, sizeof field);
  size_t written = 0;
  // The limit counts input bytes, not kept ones: 300 bytes with 5 dropped among the first 255 give
  // 250 characters. At most 255 are written, so the last byte of the field stays zero and ends the
  // string.
  const size_t limit = text.size() < 255 ? text.size() : 255;
  for (size_t i = 0; i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The bytes of a multi-byte UTF-8 character all have the top bit set, so such a character
    // vanishes whole and leaves no stray half.
    if (c & 0x80) continue;
    field[written++] = static_cast<char>(c);
  }
}
}  // namespace

// The answer comes from a command and not from a record, so no registration is needed. The
// caller's struct is not touched when the command fails.
ErrorCode ClientHeadsetImpl::GetHardwareInfo(QuorPublic::HardwareInfo* out) {
  try {
    if (!out) return ErrorCode::API_NullOutPointersOnly;
    ServerResponse reply;
    const ErrorCode result = SendCommand(ServiceCommand::GETHEADSETHARDWAREINFO, &reply);
    if (result != ErrorCode::None) return result;
    const auto& info = reply.headsethardwareinfo();
    CopyHardwareText(out->serialNumber, info.serialnumber());
    CopyHardwareText(out->manufacturer, info.manufacturer());
    CopyHardwareText(out->modelName, info.modelname());
    return ErrorCode::None;
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to get the hardware information for the Quor headset: ")
        << CurrentExceptionText();
    return ErrorCode::UnknownError;
  }
}

int ClientHeadsetImpl::GetRequestedCapabilities(bool isInternal) {
  try {
    ServiceCommand command;
    command.set_isinternal(isInternal);
    ServerResponse reply;
    const ErrorCode result = SendCommand(ServiceCommand::GETREQESTEDCAPABILITIES, &reply, &command);
    // A lost connection is not logged as an error; it falls through to the capabilities of a reply
    // that may never have been filled. Other failures are logged and give 0, which the caller
    // cannot tell from an empty set of capabilities.
    if (result != ErrorCode::None && result != ErrorCode::Connect_NotConnected) {
      LogStream(LogLevel::Error, "Unable to get client capabilities: ") << result;
      return 0;
    }
    return reply.capabilities();
  } catch (...) {
    LogStream(LogLevel::Error, "Unable to get client capabilities: ") << CurrentExceptionText();
    return 0;
  }
}

}  // namespace Quor
