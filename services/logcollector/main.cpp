// quor-log-collector: receives the module's log records and prints them.
#include <zmq.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "services/common/ServiceProgram.h"
#include "services/logcollector/CollectorOptions.h"
#include "services/logcollector/LogRecordParser.h"
#include "services/logcollector/RecordFormatter.h"

namespace {

using namespace QuorCollector;

const QuorServices::ServiceProgram gProgram("quor-log-collector");

void Say(const std::string& text) { gProgram.say(text); }

int Run(const CollectorOptions& options, const std::atomic<bool>& stop) {
  void* context = zmq_ctx_new();
  void* socket = zmq_socket(context, ZMQ_PULL);
  int linger = 0;
  zmq_setsockopt(socket, ZMQ_LINGER, &linger, sizeof linger);
  const std::string endpoint = options.endpoint();
  if (zmq_bind(socket, endpoint.c_str()) != 0) {
    Say("cannot listen on " + endpoint + ": " + zmq_strerror(zmq_errno()));
    zmq_close(socket);
    zmq_ctx_term(context);
    return 1;
  }
  Say("listening on " + endpoint);

  unsigned long long records = 0, malformed = 0;
  zmq_msg_t message;
  zmq_msg_init(&message);
  int status = 0;
  while (!stop.load()) {
    zmq_pollitem_t item{socket, 0, ZMQ_POLLIN, 0};
    // The time-out only bounds how late a signal that arrived outside the
    // poll is noticed.
    int ready = zmq_poll(&item, 1, 200);
    if (ready < 0) {
      if (zmq_errno() == EINTR) continue;
      Say(std::string("poll failed: ") + zmq_strerror(zmq_errno()));
      status = 1;
      break;
    }
    while (!stop.load() && zmq_msg_recv(&message, socket, ZMQ_DONTWAIT) >= 0) {
      std::string_view raw(static_cast<const char*>(zmq_msg_data(&message)), zmq_msg_size(&message));
      ParseOutcome outcome = LogRecordParser::parse(raw);
      ++records;
      std::string line;
      if (outcome.record) {
        line = options.json ? RecordFormatter::Json(*outcome.record) : RecordFormatter::Readable(*outcome.record);
      } else {
        ++malformed;
        line = RecordFormatter::Malformed(outcome.error, raw, options.json);
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fflush(stdout);
    }
  }
  zmq_msg_close(&message);
  zmq_close(socket);
  zmq_ctx_term(context);
  Say("stopped after " + std::to_string(records) + " records (" + std::to_string(malformed) + " malformed)");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return gProgram.main<CollectorOptions>(argc, argv, {ApplyConfig, ApplyArguments, UsageText, Run});
}
