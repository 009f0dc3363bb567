// A page's calls run in the order the page numbered them, whatever order
// they arrive in; numbers used twice or far beyond the missing one are refused.
#include <gtest/gtest.h>

#include <vector>

#include "framework/ipc/CallOrder.hpp"

namespace zarn::framework {
namespace {

// Feeds CallOrder numbered calls and checks what each admit releases, what keeps waiting and what
// is turned down. The caller passes in the vector that receives the calls now free to run, so one
// arrival can release several or none. The first test starts a fresh order for each row; in the
// second all rows share one order, so what earlier rows admitted still counts.
struct OrderRow {
  const char* what;
  std::vector<std::uint64_t> arrivals;
  std::vector<int> dispatched;  // call numbers in the order they may run
  std::size_t left_waiting;
};

TEST(CallOrder, DispatchesInPageOrder) {
  const OrderRow rows[] = {
      {"in order", {0, 1, 2}, {0, 1, 2}, 0},
      {"last first", {2, 1, 0}, {0, 1, 2}, 0},
      {"one overtaken", {1, 0, 2}, {0, 1, 2}, 0},
      {"a gap stays open", {0, 2, 3}, {0}, 2},
      {"the gap closes later", {0, 2, 3, 1}, {0, 1, 2, 3}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CallOrder<int> order;
    std::vector<int> ran;
    for (auto seq : row.arrivals) {
      int call = static_cast<int>(seq);
      std::vector<int> ready;
      auto admitted = order.admit(seq, call, ready);
      EXPECT_TRUE(admitted == Admission::Ready || admitted == Admission::Waiting);
      // With arrivals 0, 2, 3, 1 the calls 2 and 3 add nothing here, and admitting 1 then yields
      // 1, 2 and 3 together.
      ran.insert(ran.end(), ready.begin(), ready.end());
    }
    EXPECT_EQ(ran, row.dispatched);
    EXPECT_EQ(order.waiting(), row.left_waiting);
  }
}

TEST(CallOrder, RefusesRepeatsAndRunawayNumbers) {
  CallOrder<int> order(/*max_waiting=*/4);
  std::vector<int> ready;
  int call = 0;
  ASSERT_EQ(order.admit(0, call, ready), Admission::Ready);
  call = 2;
  ASSERT_EQ(order.admit(2, call, ready), Admission::Waiting);

  struct Row {
    const char* what;
    std::uint64_t seq;
    Admission expected;
  } rows[] = {
      {"already run", 0, Admission::Duplicate},
      {"already waiting", 2, Admission::Duplicate},
      {"beyond the bound", 6, Admission::TooFarAhead},
      {"far beyond", 1u << 30, Admission::TooFarAhead},
      {"within the bound", 5, Admission::Waiting},
  };
  // The next number to run is 1 and max_waiting is 4, so 5 is still accepted and 6 is refused.
  // Only 5 joins the 2 that already waits.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    int c = static_cast<int>(row.seq);
    EXPECT_EQ(order.admit(row.seq, c, ready), row.expected);
  }
  EXPECT_EQ(order.next(), 1u) << "refusals do not move the order on";
  auto left = order.take_waiting();
  EXPECT_EQ(left, (std::vector<int>{2, 5}));
}

}  // namespace
}  // namespace zarn::framework
