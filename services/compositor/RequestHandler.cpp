/*
 * Decodes one protobuf request, acts on the client registry and returns the serialized reply. Each
 * request that parses first drops silent processes, then passes the process checks if its type
 * needs them, and is then served by type. Refusals go through Fail and successes through Finish,
 * so both paths give the caller reply bytes to send.
 */
#include "services/compositor/RequestHandler.h"

#include <cctype>

#include "src/RuntimeCommon/QuorRPCCompositor.pb.h"

namespace QuorCompositor {

namespace {

using Quor::CompositorClientRequest;
using Quor::CompositorServiceReply;

// Accepts 1 to 64 letters, digits, '-' or '_'. Braces, backslashes and spaces are refused, so a
// GUID written as {...} is not valid here.
bool ValidGuid(const std::string& guid) {
  if (guid.empty() || guid.size() > 64) return false;
  // unsigned char matters: isalnum is undefined for negative values other than EOF, which a plain
  // char above 0x7f could become.
  for (unsigned char c : guid) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

std::string Finish(CompositorServiceReply& reply) {
  std::string out;
  reply.SerializeToString(&out);
  return out;
}

std::string Fail(CompositorServiceReply& reply, CompositorServiceReply::DetailType detail, const std::string& why) {
  reply.set_wassuccessful(false);
  reply.set_responsedetail(detail);
  reply.set_responsestring(why);
  return Finish(reply);
}

}  // namespace

std::string RequestHandler::handle(const std::string& requestBytes, int64_t nowNs) {
  CompositorServiceReply reply;
  CompositorClientRequest request;
  // The reply carries no message type in this case, since none could be read.
  if (!request.ParseFromString(requestBytes)) {
    say_("request of " + std::to_string(requestBytes.size()) + " bytes does not parse");
    return Fail(reply, CompositorServiceReply::UNKNOWN_COMMAND, "request does not parse");
  }
  reply.set_messagetype(request.messagetype());
  // A silent process is forgotten before its next request is judged.
  for (uint64_t pid : registry_.forgetSilent(nowNs, settings_.forgetAfterNs)) {
    say_("forgot process " + std::to_string(pid) + " (no heartbeat)");
  }

  // Other types skip these checks, so the adapter can be asked for without a process id.
  const bool needsProcess = request.messagetype() == Quor::NEW_CLIENT || request.messagetype() == Quor::HEARTBEAT;
  if (needsProcess) {
    if (!request.has_processid() || request.processid() <= 0) {
      return Fail(reply, CompositorServiceReply::INVALID_PROCESS_ID, "no process id");
    }
    // A request without a version passes here; the client info of a new layer is checked again
    // below.
    if (request.has_protocolversion() && request.protocolversion() != kProtocolVersion) {
      return Fail(reply, CompositorServiceReply::INVALID_CLIENT_INFO,
                  "protocol version " + std::to_string(request.protocolversion()) + " is not " +
                      std::to_string(kProtocolVersion));
    }
  }
  // Positive for the two types that use it, as checked above; the value is not used for other
  // types.
  const uint64_t pid = static_cast<uint64_t>(request.processid());

  switch (request.messagetype()) {
    case Quor::NEW_CLIENT: {
      // NEW_CLIENT has two meanings: without a GUID it registers the process, with one it adds a
      // layer for that process.
      if (!request.has_clientguid()) {
        if (registry_.addProcess(pid, nowNs) == ClientRegistry::Outcome::Known) {
          return Fail(reply, CompositorServiceReply::SERVICE_ALREADY_IN_USE, "process already known");
        }
        say_("process " + std::to_string(pid) + " connected");
        reply.set_wassuccessful(true);
        return Finish(reply);
      }
      const std::string& guid = request.clientguid();
      if (!ValidGuid(guid)) return Fail(reply, CompositorServiceReply::INVALID_GUID, "invalid GUID");
      if (!request.has_clientinfo()) return Fail(reply, CompositorServiceReply::INVALID_CLIENT_INFO, "no client info");
      const auto& info = request.clientinfo();
      if (info.protocolversion() != kProtocolVersion) {
        return Fail(reply, CompositorServiceReply::INVALID_CLIENT_INFO, "client info of another protocol version");
      }
      // Only an API that is named and differs from DIRECTX is refused; a client that names none is
      // accepted.
      if (info.has_clientapi() && info.clientapi() != Quor::DIRECTX) {
        return Fail(reply, CompositorServiceReply::INVALID_API, "only Direct3D 11 layers are composed");
      }
      LayerSettings settings{static_cast<int32_t>(info.clienttype()), info.disabletimewarp(), info.disableblending(),
                             info.disablefading(), info.disabledistortion()};
      std::string name, error;
      // On Added, `name` goes back to the client as the shared memory address; on Failed, `error`
      // is both logged and returned.
      switch (registry_.addLayer(guid, pid, settings, settings_.idealWidth, settings_.idealHeight, nowNs, name, error)) {
        case ClientRegistry::Outcome::Known:
          return Fail(reply, CompositorServiceReply::SERVICE_ALREADY_IN_USE, "layer already known");
        case ClientRegistry::Outcome::Failed:
          say_("layer " + guid + ": " + error);
          return Fail(reply, CompositorServiceReply::DATA_CREATION_ERROR, error);
        case ClientRegistry::Outcome::Added:
          break;
      }
      say_("layer " + guid + " of process " + std::to_string(pid) + " (type " + std::to_string(settings.clientType) +
           ") in " + name);
      reply.set_wassuccessful(true);
      reply.set_responsestring(guid);
      reply.set_sharedmemaddr(name);
      return Finish(reply);
    }
    case Quor::HEARTBEAT:
      // A heartbeat does not register a process. One that is not known gets CLIENT_NOT_CURRENT
      // instead of being added silently.
      if (!registry_.touchProcess(pid, nowNs)) {
        return Fail(reply, CompositorServiceReply::CLIENT_NOT_CURRENT, "process not known");
      }
      reply.set_wassuccessful(true);
      return Finish(reply);
    case Quor::GET_ADAPTER_ID: {
      // The reply has a fixed size of 64 bytes: the 8 LUID bytes first, then 56 zero bytes. It is
      // binary and may hold zeros anywhere, so its length must come from the string, not from a
      // terminator.
      std::string bytes(kAdapterReplySize, '\0');
      for (size_t i = 0; i < settings_.adapterLuid.size(); ++i) bytes[i] = static_cast<char>(settings_.adapterLuid[i]);
      reply.set_wassuccessful(true);
      reply.set_responsestring(bytes);
      return Finish(reply);
    }
    default:
      return Fail(reply, CompositorServiceReply::UNKNOWN_COMMAND,
                  "request type " + std::to_string(static_cast<int>(request.messagetype())) + " is not served");
  }
}

}  // namespace QuorCompositor
