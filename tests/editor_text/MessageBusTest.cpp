// The message bus: delivery at once to a snapshot of the receivers, the
// queue delivering one message per firing of its timer on virtual time, and
// a receiver that raises.
#include "editor/text/MessageBus.h"
#include "platform/Exceptions.h"
#include "platform/Guard.h"
#include "platform/Ticks.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// Checks a message bus whose receivers are registered under a sender, both for immediate sending
// and for timed queueing. The fixture registers one receiver before each test, and messages carry
// the same sender as their type, which is how the two meet. Virtual time advances only when a test
// fires the timer, so queued deliveries can be counted one by one. Receivers record what they got
// before running a test's own callback.
class Sender : public Object {};

class Receiver : public MessageReceiver {
public:
    // The kind is stored before the callback runs, so a message whose callback throws still shows
    // up in got.
    void receiveMessage(const MessagePtr& m) override {
        got.push_back(m->Info(Message::kInfoKind).Int64Value());
        if (onMessage)
            onMessage(m);
    }
    std::vector<int64_t> got;
    std::function<void(const MessagePtr&)> onMessage;
};

class MessageBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ticks::SetVirtualTimeForTesting(true);
        // The handler captures this, so TearDown has to reset it before the fixture goes away.
        Guard::SetUnhandledExceptionHandler([this](std::exception_ptr) { ++unhandled; });
        MessageBus::RegisterReceiver(a, Variant(sender));
    }
    // Draining comes first, while the receivers are registered and the handler is in place;
    // registrations and queue belong to the bus, not to the fixture, and would reach the next
    // test.
    void TearDown() override {
        Drain();
        MessageBus::UnregisterReceiverFromAll(a.get());
        MessageBus::UnregisterReceiverFromAll(b.get());
        Guard::SetUnhandledExceptionHandler(nullptr);
    }
    MessagePtr Make(int64_t kind) {
        auto m = std::make_shared<Message>(Variant(sender), sender);
        m->AddInfo(Message::kInfoKind, Variant(kind));
        return m;
    }
    // One timer firing.
    void Fire() { Ticks::AdvanceVirtualTime(1); }
    void Drain() {
        // The limit of 100 firings ends the loop even if the queue does not empty.
        for (int i = 0; i < 100 && MessageBus::Queue() && !MessageBus::Queue()->queue.empty(); ++i)
            Fire();
    }

    std::shared_ptr<Sender> sender = std::make_shared<Sender>();
    std::shared_ptr<Receiver> a = std::make_shared<Receiver>(), b = std::make_shared<Receiver>();
    int unhandled = 0;
};
} // namespace

TEST_F(MessageBusTest, MessageInfoAndText) {
    MessagePtr m = Make(7);
    m->AddInfo(2, Variant("x"));
    m->AddInfo(2, Variant("y"));
    // The second value under key 2 replaces the first, so the count is two: the kind and key 2.
    EXPECT_EQ(m->InfoCount(), 2);
    EXPECT_EQ(m->Info(2).StringValue(), "y");
    EXPECT_TRUE(m->Info(9).IsNil());
    EXPECT_EQ(m->Sender(), sender);
    EXPECT_EQ(m->ToString(), "Type: Object\n1: 7\n2: y\n");
}

TEST_F(MessageBusTest, SendDeliversAtOnceToASnapshot) {
    MessageBus::RegisterReceiver(b, Variant(sender));
    MessageBus::RegisterReceiver(b, Variant(sender)); // twice: still once
    a->onMessage = [&](const MessagePtr& m) {
        MessageBus::UnregisterReceiver(b.get(), Variant(sender));
        // Sender and receivers share one message object, so this reply can be read as soon as
        // SendMessage returns; kInfoArg2 is the key 3 read below.
        m->AddInfo(Message::kInfoArg2, Variant("reply"));
    };
    MessagePtr m = Make(1);
    MessageBus::SendMessage(m);
    EXPECT_EQ(a->got, std::vector<int64_t>{1});
    EXPECT_EQ(b->got, std::vector<int64_t>{1}); // removed during delivery, still gets it
    EXPECT_EQ(m->Info(3).StringValue(), "reply");
    // The next send takes a new snapshot, which no longer has b in it.
    MessageBus::SendMessage(Make(2));
    EXPECT_EQ(b->got, std::vector<int64_t>{1});
    EXPECT_THROW(MessageBus::SendMessage(nullptr), NilObjectException);
}

TEST_F(MessageBusTest, UnregisteringTheLastReceiverRemovesTheType) {
    auto other = std::make_shared<Sender>();
    MessageBus::RegisterReceiver(b, Variant(other));
    EXPECT_TRUE(MessageBus::HasReceivers(Variant(other)));
    MessageBus::UnregisterReceiverFromAll(b.get());
    EXPECT_FALSE(MessageBus::HasReceivers(Variant(other)));
    auto m = std::make_shared<Message>(Variant(other), other);
    // Sending to a type without receivers is no error and reaches nobody.
    MessageBus::SendMessage(m);
    EXPECT_TRUE(b->got.empty());
}

TEST_F(MessageBusTest, QueueDeliversOnePerFiringInOrder) {
    MessageBus::QueueMessage(Make(1));
    MessageBus::QueueMessage(Make(2));
    MessageBus::QueueMessage(Make(3));
    EXPECT_TRUE(a->got.empty());
    EXPECT_TRUE(MessageBus::IsMessageQueued(Variant(sender), Variant(1), Variant(2)));
    EXPECT_FALSE(MessageBus::IsMessageQueued(Variant(sender), Variant(1), Variant(9)));
    // A nil value matches although no queued message has an entry under key 5.
    EXPECT_TRUE(MessageBus::IsMessageQueued(Variant(sender), Variant(5), Variant()));
    Fire();
    EXPECT_EQ(a->got, std::vector<int64_t>{1});
    MessageBus::RegisterReceiver(b, Variant(sender)); // looked up at delivery
    Fire();
    Fire();
    EXPECT_EQ(a->got, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(b->got, (std::vector<int64_t>{2, 3}));
    // The third firing empties the queue and turns the timer off; the next QueueMessage arms it
    // again for a single firing.
    EXPECT_EQ(MessageBus::Queue()->Mode(), Timer::kModeOff);
    EXPECT_FALSE(MessageBus::IsMessageQueued(Variant(sender), Variant(1), Variant(2)));
    MessageBus::QueueMessage(Make(4));
    EXPECT_EQ(MessageBus::Queue()->Mode(), Timer::kModeSingle);
    Fire();
    EXPECT_EQ(a->got.back(), 4);
}

TEST_F(MessageBusTest, AReceiverThatRaisesDoesNotStallTheQueue) {
    a->onMessage = [](const MessagePtr& m) {
        if (m->Info(Message::kInfoKind).Int64Value() == 1)
            throw RuntimeException("receiver failed");
    };
    MessageBus::QueueMessage(Make(1));
    MessageBus::QueueMessage(Make(2));
    Fire();
    // The exception goes to the unhandled handler instead of out of Fire, and message 2 is still
    // delivered by the next firing.
    EXPECT_EQ(unhandled, 1);
    Fire();
    EXPECT_EQ(a->got, (std::vector<int64_t>{1, 2}));
}
