// quor-log-collector: receives the module's log records and prints them.
#include <signal.h>
#include <zmq.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "services/logcollector/CollectorOptions.h"
#include "services/logcollector/LogRecordParser.h"
#include "services/logcollector/RecordFormatter.h"

namespace {

using namespace QuorCollector;

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the poll must return with EINTR so the loop sees the flag.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void Say(const std::string& text) { std::cerr << "quor-log-collector: " << text << std::endl; }

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  out = content.str();
  return true;
}

int Run(const CollectorOptions& options) {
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
  while (!gStop) {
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
    while (!gStop && zmq_msg_recv(&message, socket, ZMQ_DONTWAIT) >= 0) {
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
  try {
    CollectorOptions options;
    std::vector<std::string> warnings;
    const std::string configPath = ConfigFilePath();
    std::string config;
    if (ReadFile(configPath, config)) ApplyConfig(config, options, warnings);
    for (const auto& warning : warnings) Say(warning);

    std::vector<std::string> args(argv + 1, argv + argc);
    if (auto error = ApplyArguments(args, options)) {
      Say(*error);
      std::cerr << "Try 'quor-log-collector --help'." << std::endl;
      return 2;
    }
    if (options.help) {
      std::cout << UsageText();
      return 0;
    }
    InstallSignalHandlers();
    return Run(options);
  } catch (const std::exception& e) {
    Say(std::string("fatal: ") + e.what());
    return 1;
  }
}
