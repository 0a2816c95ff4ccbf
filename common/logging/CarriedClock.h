// The clock behind the log records' times: 100 ns ticks since 1970-01-01
// UTC, as the system clock gives them, at a fraction of the system clock's
// cost.
//
// Reading the system clock is most of what a record costs the logging
// thread, the render thread among them. So each thread reads it once per
// window of 1 ms and carries the reading forward through the window by the
// processor's time-stamp counter, which costs a third of a clock read. The
// record carries microseconds; the carried time stays well inside one:
// - A reading is the clock read between two counter reads; once a rate is
//   known, one whose counter reads lie more than 200 ns apart is not measured
//   by (the thread was held up between them), and the next record tries
//   again.
// - The counter's rate is measured between two readings at least a window
//   apart, and used only while each new reading agrees with the time the
//   last rate predicts for it to within 200 ns. A reading that disagrees (the
//   clock was set, the thread moved to a core whose counter differs) is
//   carried from by neither side's rate: the thread reads the clock at every
//   record until two intervals agree.
// - A time earlier than the thread's last, by less than 10 us, is held at the
//   last, so that the thread's records never run back by a measuring error;
//   a clock set back further is followed.
// - Without an invariant counter (one that ticks at a constant rate in every
//   power state) every record reads the clock.
// Threads share nothing: the carried state is each thread's own.
#pragma once

#include <cstdint>

namespace Quor {

// `Source` provides the two readings and the counter's check:
//   static uint64_t Counter() noexcept;     // the time-stamp counter
//   static uint64_t SystemNs() noexcept;    // the system clock, ns since 1970
//   static bool CounterUsable() noexcept;   // whether Counter keeps time
// The clock keeps nanoseconds, so that the agreement is not lost in the
// rounding to ticks.
template <class Source>
class CarriedClock {
 public:
  static constexpr uint64_t kWindowNs = 1000000;
  static constexpr uint64_t kAgreeNs = 200;
  static constexpr uint64_t kHoldNs = 10000;

  // 100 ns ticks since 1970.
  uint64_t nowTicks() noexcept { return nowNs() / 100; }

  uint64_t nowNs() noexcept {
    if (!Source::CounterUsable()) return hold(Source::SystemNs());
    const uint64_t counter = Source::Counter();
    // Unsigned: a counter behind the anchor (another core's) is far past the window.
    const uint64_t counts = counter - anchorCounter_;
    if (counts < windowCounts_) {
      return hold(anchorNs_ + ((counts * nsPerCountFixed_ + (uint64_t{1} << (kFixedShift - 1))) >> kFixedShift));
    }
    return hold(reanchor(counter));
  }

 private:
  static constexpr unsigned kFixedShift = 32;

  uint64_t reanchor(uint64_t before) noexcept {
    const uint64_t ns = Source::SystemNs();
    const uint64_t after = Source::Counter();
    // The clock was read somewhere between the two counts.
    const uint64_t counter = before + (after - before) / 2;
    if (anchorNs_ == 0 || counter <= anchorCounter_ || ns < anchorNs_ || after < before) {
      return anchor(counter, ns, 0);
    }
    // Held up between the reads: a reading to measure by only when it is
    // tight; the next record tries again.
    if (nsPerCount_ > 0 && static_cast<double>(after - before) * nsPerCount_ > kAgreeNs) return ns;
    const uint64_t elapsed = ns - anchorNs_;
    // Too short an interval to measure a rate by: the anchor stays until one is long enough.
    if (elapsed < kWindowNs) return ns;
    const uint64_t counts = counter - anchorCounter_;
    const double measured = static_cast<double>(elapsed) / static_cast<double>(counts);
    const double predicted = static_cast<double>(counts) * nsPerCount_;
    const bool agrees = nsPerCount_ > 0 && predicted + kAgreeNs >= static_cast<double>(elapsed) &&
                        static_cast<double>(elapsed) + kAgreeNs >= predicted;
    anchor(counter, ns, measured);
    // In fixed point, so that carrying a time is an integer multiply (of at
    // most kWindowNs * 2^32). A counter slower than 4 MHz is never trusted.
    const double fixed = measured * static_cast<double>(uint64_t{1} << kFixedShift);
    if (agrees && fixed >= 1 && fixed < static_cast<double>(uint64_t{1} << 40)) {
      nsPerCountFixed_ = static_cast<uint64_t>(fixed + 0.5);
      windowCounts_ = static_cast<uint64_t>(static_cast<double>(kWindowNs) / measured);
    }
    return ns;
  }

  uint64_t anchor(uint64_t counter, uint64_t ns, double nsPerCount) noexcept {
    anchorCounter_ = counter;
    anchorNs_ = ns;
    nsPerCount_ = nsPerCount;
    windowCounts_ = 0;
    return ns;
  }

  uint64_t hold(uint64_t ns) noexcept {
    if (ns < lastNs_ && lastNs_ - ns < kHoldNs) return lastNs_;
    lastNs_ = ns;
    return ns;
  }

  uint64_t anchorCounter_ = 0;
  uint64_t anchorNs_ = 0;  // 0: no anchor yet
  // The rate measured up to the anchor; 0 for none.
  double nsPerCount_ = 0;
  // While the rate is trusted: the window in counts and the rate in fixed
  // point (ns per count times 2^32); else a window of 0.
  uint64_t windowCounts_ = 0;
  uint64_t nsPerCountFixed_ = 0;
  uint64_t lastNs_ = 0;
};

}  // namespace Quor
