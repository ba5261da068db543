// The counts the period clock reads: one floating-point operation of the right kind for
// each operation done, and the graphics calls with the pixels they set; every counter of
// the cost table is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/fpu/operation_counts.h"
#include "platform/fpu/real48.h"
#include "platform/graph/bgi.h"
#include "platform/pace/cycle_costs.h"
#include "tests/core_support/capture.h"

namespace qv::test {
namespace {

using Kind = std::uint64_t OperationCounts::*;

// Each case is handed both operands, and a unary one leaves the second unnamed. The result is cast
// to void because only the counters matter, and `kind` is a pointer to member so that one case can
// read the same counter from two snapshots.
struct CountedOperation {
    const char* name;
    std::function<void(Extended, Extended)> run;
    Kind kind;
};

// Addition and subtraction share one counter. The cosine of zero has a row of its own beside the
// ordinary one, so that a shortcut for that argument must still count.
const CountedOperation kCountedOperations[] = {
    {"a + b", [](Extended a, Extended b) { (void)(a + b); }, &OperationCounts::add},
    {"a - b", [](Extended a, Extended b) { (void)(a - b); }, &OperationCounts::add},
    {"a * b", [](Extended a, Extended b) { (void)(a * b); }, &OperationCounts::multiply},
    {"a / b", [](Extended a, Extended b) { (void)(a / b); }, &OperationCounts::divide},
    {"sqrt", [](Extended a, Extended) { (void)sqrt(a); }, &OperationCounts::square_root},
    {"sin", [](Extended a, Extended) { (void)sin(a); }, &OperationCounts::sine},
    {"cos", [](Extended a, Extended) { (void)cos(a); }, &OperationCounts::cosine},
    {"cos 0", [](Extended, Extended) { (void)cos(Extended()); }, &OperationCounts::cosine},
    {"atan", [](Extended a, Extended) { (void)atan(a); }, &OperationCounts::arctangent},
    {"a < b", [](Extended a, Extended b) { (void)(a < b); }, &OperationCounts::compare},
    {"trunc", [](Extended a, Extended) { (void)trunc(a); }, &OperationCounts::truncate},
    {"store", [](Extended a, Extended) { (void)Real48(a); }, &OperationCounts::real48_store},
};

// Loads count with the operation they enter, so they have a test of their own below.
const Kind kLoadKinds[] = {&OperationCounts::integer_load, &OperationCounts::real48_load};

// Sums just the counters that the cost table names; one missing from kOperationCosts does not show
// here.
std::uint64_t total(const OperationCounts& c) {
    std::uint64_t sum = 0;
    for (const auto& cost : kOperationCosts)
        sum += c.*cost.counter;
    return sum;
}

// Guards the tables above: a counter added to kOperationCosts fails here until it has a row in
// kCountedOperations or a place in kLoadKinds.
TEST(OperationCounts, EveryCounterHasACase) {
    for (std::size_t i = 0; i < std::size(kOperationCosts); ++i) {
        const Kind kind = kOperationCosts[i].counter;
        const auto counts = [&](const auto& op) { return op.kind == kind; };
        const bool has_case = std::ranges::any_of(kCountedOperations, counts) ||
                              std::ranges::find(kLoadKinds, kind) != std::end(kLoadKinds);
        EXPECT_TRUE(has_case) << "counter " << i << " of the cost table";
    }
}

TEST(OperationCounts, EachOperationCountsOnceAsItsKind) {
    // Volatile keeps the compiler from knowing the operands (7/4 and 7/3), so the operations have
    // to be done at run time. Both are built before the first snapshot, which leaves their own
    // loads and divisions out.
    volatile int seven = 7;
    const Extended a = Extended(int(seven)) / 4;
    const Extended b = Extended(int(seven)) / 3;
    for (const auto& op : kCountedOperations) {
        const OperationCounts before = operation_counts();
        op.run(a, b);
        const OperationCounts after = operation_counts();
        EXPECT_EQ(after.*op.kind - before.*op.kind, 1u) << op.name;
        // The line above proves that the right counter moved; this one proves that no other in the
        // cost table did. An operation that also counted a multiplication would give 2.
        EXPECT_EQ(total(after) - total(before), 1u) << op.name;
    }
}

TEST(OperationCounts, IntegersAndStoredRealsEnteringAnExpressionCountAsLoads) {
    volatile int seven = 7;
    const Real48 stored = Extended(int(seven)) / 4;
    const OperationCounts before = operation_counts();
    // One expression moves three counters: the stored real and the integer are each loaded, then
    // added once. The snapshot follows directly, so the check of `sum` cannot disturb the
    // differences.
    const Extended sum = Extended(stored) + int(seven);
    const OperationCounts after = operation_counts();
    EXPECT_FALSE(sum.is_zero());
    EXPECT_EQ(after.real48_load - before.real48_load, 1u);
    EXPECT_EQ(after.integer_load - before.integer_load, 1u);
    EXPECT_EQ(after.add - before.add, 1u);
}

struct DrawnCase {
    const char* name;
    std::function<void()> draw;
    GraphCounts counts;  // calls, line pixels, fill pixels
};

// End points are included, so 0 to 9 is 10 pixels. Clipped pixels are not counted: the line from
// -5 to 4 keeps x 0 to 4, and the corner bar keeps 4 columns by 8 rows, 32. The rectangle's sides
// are 10 + 10 + 5 + 5 = 30, each corner counting twice.
const DrawnCase kDrawnCases[] = {
    {"a colour", [] { SetColor(5); }, {1, 0, 0}},
    {"a line", [] { Line(0, 0, 9, 3); }, {1, 10, 0}},
    {"a line half off the screen", [] { Line(-5, 0, 4, 0); }, {1, 5, 0}},
    {"a line off the screen", [] { Line(-9, -9, -1, -1); }, {1, 0, 0}},
    {"a dot", [] { Line(3, 3, 3, 3); }, {1, 1, 0}},
    {"LineTo",
     [] {
         MoveTo(0, 0);
         LineTo(0, 19);
     },
     {2, 20, 0}},
    {"a bar", [] { Bar(0, 0, 9, 4); }, {1, 0, 50}},
    {"a bar in the corner", [] { Bar(1020, 760, 1030, 770); }, {1, 0, 32}},
    {"a rectangle", [] { Rectangle(0, 0, 9, 4); }, {1, 30, 0}},
};

TEST(GraphCounts, CallsAndThePixelsTheySet) {
    for (const auto& c : kDrawnCases) {
        GraphCounts before;
        GraphCounts after;
        // Both snapshots are taken inside the captured function, right around `draw`, so that
        // whatever the capture does before or after stays out of the difference.
        capture_calls([&] {
            before = Session::current().graph_counts;
            c.draw();
            after = Session::current().graph_counts;
        });
        for (std::size_t i = 0; i < std::size(kGraphCosts); ++i) {
            const auto counter = kGraphCosts[i].counter;
            EXPECT_EQ(after.*counter - before.*counter, c.counts.*counter)
                << c.name << ", counter " << i << " of the cost table";
        }
    }
}

}  // namespace
}  // namespace qv::test
