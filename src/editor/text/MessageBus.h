#pragma once
// The message bus: how the objects an editor owns (its line table, its
// highlighting thread, its autocomplete pop-up) report to the editor.
//
// A Message is a dictionary of info entries (key 1 the kind, 2 the
// argument, 3 a second argument or a receiver's reply) with a type and a
// sender; by convention both are the sending object. Receivers register
// per type (so per sending object) and implement MessageReceiver.
//
// Delivery:
// - SendMessage: at once, on the caller's thread, to a snapshot of the
//   receivers registered for the type (registering or unregistering during
//   delivery changes only later messages). A receiver's exception reaches
//   the sender; the receivers after it miss that message.
// - QueueMessage: appended to the process's one MessageQueue, a period-0
//   timer on the main thread that delivers one message per firing, looking
//   the receivers up at delivery. The timer is re-armed after every firing
//   that leaves messages waiting, also when a receiver raised (the error
//   then goes on to the unhandled-exception handler of the dispatch).
//   Messages queued before any receiver ever registered are dropped.
//
// The registry and the queue are process-wide and hold strong references
// (receivers and types stay alive until unregistered). There is no lock:
// threads are cooperative, and delivery contains no yield point.
#include "platform/Dictionary.h"
#include "platform/Timer.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Message : public Dictionary {
public:
    static constexpr int64_t kInfoKind = 1;
    static constexpr int64_t kInfoArg = 2;
    static constexpr int64_t kInfoArg2 = 3;

    Message(const Variant& type, const ObjectPtr& sender) : mType(type), mSender(sender) {}
    const char* ClassName() const override { return "Message"; }

    // Stores value under key, replacing an earlier one.
    void AddInfo(const Variant& key, const Variant& value) { SetValue(key, value); }
    // The value under key; nil when absent.
    Variant Info(const Variant& key) const { return Lookup(key, Variant()); }
    int64_t InfoCount() const { return int64_t(Count()); }
    const Variant& MessageType() const { return mType; }
    const ObjectPtr& Sender() const { return mSender; }
    // "Type: " and the type, then one "key: value" line per info entry.
    std::string ToString() const;

private:
    Variant mType;
    ObjectPtr mSender;
};
using MessagePtr = std::shared_ptr<Message>;

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    virtual void receiveMessage(const MessagePtr& message) = 0;
};
using MessageReceiverPtr = std::shared_ptr<MessageReceiver>;

// The queue's timer: one message per firing, period 0.
class MessageQueue : public Timer {
public:
    MessageQueue();
    const char* ClassName() const override { return "MessageQueue"; }

    void Event_Action() override;
    // Appends the message and arms the timer (single) when it is off.
    void addMessage(const MessagePtr& message);
    // The oldest queued message of that type whose info under key equals
    // value (an absent key matches a nil value), or none.
    MessagePtr findMessageInQueue(const Variant& type, const Variant& key,
                                  const Variant& value) const;

    std::vector<MessagePtr> queue;
};

namespace MessageBus {
void RegisterReceiver(const MessageReceiverPtr& receiver, const Variant& type);
void UnregisterReceiver(const MessageReceiver* receiver, const Variant& type);
void UnregisterReceiverFromAll(const MessageReceiver* receiver);
// A missing message raises NilObjectException once a registry exists.
void SendMessage(const MessagePtr& message);
void QueueMessage(const MessagePtr& message);
bool IsMessageQueued(const Variant& type, const Variant& key, const Variant& value);

// Whether any receiver has ever registered, and whether one is registered
// for the type now (senders skip building messages nobody would get).
bool HasRegistry();
bool HasReceivers(const Variant& type);
// A count that moves on whenever a receiver registers or unregisters: a
// sender that sends often may keep what HasReceivers answered for as long
// as the count stays the same.
uint64_t RegistryChanges();
// The process's queue, or none before the first queued message.
MessageQueue* Queue();
} // namespace MessageBus
