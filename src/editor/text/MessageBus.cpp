/*
 * Routes messages to the receivers registered under their type, either at once or through a
 * timer-driven queue. The first registration makes the registry, which files receivers under the
 * type's hash key. SendMessage looks that key up and calls the receivers found, while QueueMessage
 * parks a message until Event_Action takes it out and passes it to SendMessage. Unregistering a
 * type's last receiver erases its entry, and HasReceivers looks only for the entry.
 */
#include "editor/text/MessageBus.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct TypeEntry {
    // Holding the type keeps its object alive, so an identity key cannot pass to another object
    // while the entry stands.
    Variant type;
    std::vector<MessageReceiverPtr> receivers;
};

struct Registry {
    // Keyed by the type's dictionary key (identity for objects).
    std::unordered_map<std::string, TypeEntry> types;
};

// Both live until the process ends and are never destroyed, so nothing
// runs a timer's or a receiver's destructor after the event loop is gone.
std::unique_ptr<Registry>& TheRegistry() {
    static auto* registry = new std::unique_ptr<Registry>();
    return *registry;
}

// Moves on with every change of the registry's receivers.
uint64_t& TheChanges() {
    static uint64_t changes = 0;
    return changes;
}

std::shared_ptr<MessageQueue>& TheQueue() {
    static auto* queue = new std::shared_ptr<MessageQueue>();
    return *queue;
}

// Objects appear by class name, and a nil object as empty text; other values appear as their
// string value.
std::string TypeText(const Variant& v) {
    if (v.GetType() == Variant::Type::Object) {
        ObjectPtr o = v.ObjectValue();
        return o ? o->ClassName() : std::string();
    }
    return v.StringValue();
}

} // namespace

std::string Message::ToString() const {
    std::string out = "Type: " + TypeText(mType) + "\n";
    for (size_t i = 0; i < Count(); ++i)
        out += TypeText(Key(i)) + ": " + TypeText(ValueAt(i)) + "\n";
    return out;
}

MessageQueue::MessageQueue() {
    SetMode(kModeOff);
    SetPeriod(0);
}

void MessageQueue::addMessage(const MessagePtr& message) {
    queue.push_back(message);
    // A timer already armed is left alone, so messages added in a row share one pending firing and
    // the rest follow by re-arming.
    if (Mode() == kModeOff)
        SetMode(kModeSingle);
}

void MessageQueue::Event_Action() {
    if (queue.empty())
        return;
    MessagePtr message = queue.front();
    // Taken out before delivery, so a receiver that raises does not get the same message again at
    // the next firing.
    queue.erase(queue.begin());
    // Re-armed however the delivery ends, so a receiver that raises never
    // strands the messages behind it.
    struct Rearm {
        MessageQueue& q;
        // Looks at the queue after delivery, so messages that a receiver added meanwhile also arm
        // the timer.
        ~Rearm() { q.SetMode(q.queue.empty() ? kModeOff : kModeSingle); }
    } rearm{*this};
    MessageBus::SendMessage(message);
}

MessagePtr MessageQueue::findMessageInQueue(const Variant& type, const Variant& key,
                                            const Variant& value) const {
    // No yield point here: on the main thread a yield may run the event
    // loop, whose firing of this timer takes messages out of the queue
    // being walked.
    for (const MessagePtr& m : queue)
        if (m->MessageType().Equals(type) && m->Info(key).Equals(value))
            return m;
    return nullptr;
}

namespace MessageBus {

void RegisterReceiver(const MessageReceiverPtr& receiver, const Variant& type) {
    auto& registry = TheRegistry();
    if (!registry)
        registry = std::make_unique<Registry>();
    // Moves on even when the receiver turns out to be registered already. A sender that keeps an
    // answer of HasReceivers then merely asks once more.
    ++TheChanges();
    TypeEntry& entry = registry->types[type.HashKey()];
    if (entry.receivers.empty())
        entry.type = type;
    // A receiver registered twice for a type is listed once, so it gets each message once and one
    // unregistering removes it.
    if (receiver && std::find(entry.receivers.begin(), entry.receivers.end(), receiver) ==
                        entry.receivers.end())
        entry.receivers.push_back(receiver);
}

void UnregisterReceiver(const MessageReceiver* receiver, const Variant& type) {
    auto& registry = TheRegistry();
    if (!registry)
        return;
    auto it = registry->types.find(type.HashKey());
    if (it == registry->types.end())
        return;
    auto& list = it->second.receivers;
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const MessageReceiverPtr& r) { return r.get() == receiver; });
    // Nothing was removed, so the change count stays as it is and kept answers remain valid.
    if (found == list.end())
        return;
    ++TheChanges();
    list.erase(found);
    if (list.empty())
        registry->types.erase(it);
}

void UnregisterReceiverFromAll(const MessageReceiver* receiver) {
    auto& registry = TheRegistry();
    if (!registry)
        return;
    ++TheChanges();
    // Erasing an entry inside the loop would invalidate the iterator the loop stands on, so the
    // emptied keys are collected first. Each is then looked up afresh and erased only if its list
    // is still empty.
    std::vector<std::string> emptied;
    for (auto& [key, entry] : registry->types) {
        auto& list = entry.receivers;
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const MessageReceiverPtr& r) { return r.get() == receiver; });
        if (found != list.end()) {
            list.erase(found);
            if (list.empty())
                emptied.push_back(key);
        }
    }
    for (const std::string& key : emptied) {
        auto it = registry->types.find(key);
        if (it != registry->types.end() && it->second.receivers.empty())
            registry->types.erase(it);
    }
}

void SendMessage(const MessagePtr& message) {
    auto& registry = TheRegistry();
    if (!registry)
        return;
    if (!message)
        throw NilObjectException();
    auto it = registry->types.find(message->MessageType().HashKey());
    if (it == registry->types.end())
        return;
    // The copy shares ownership, so a receiver that unregisters itself while handling the message
    // stays alive until the loop is done. It also keeps the loop independent of the entry, which
    // such a call may erase.
    const std::vector<MessageReceiverPtr> snapshot = it->second.receivers;
    for (const MessageReceiverPtr& receiver : snapshot)
        receiver->receiveMessage(message);
}

// A missing message is dropped here, whereas SendMessage raises for it once a registry exists. The
// queue itself is made by the first message accepted.
void QueueMessage(const MessagePtr& message) {
    if (!TheRegistry() || !message)
        return;
    auto& queue = TheQueue();
    if (!queue)
        queue = std::make_shared<MessageQueue>();
    queue->addMessage(message);
}

// A message being delivered no longer counts as queued, since Event_Action removes it before
// sending.
bool IsMessageQueued(const Variant& type, const Variant& key, const Variant& value) {
    auto& queue = TheQueue();
    return queue && queue->findMessageInQueue(type, key, value) != nullptr;
}

bool HasRegistry() {
    return bool(TheRegistry());
}

bool HasReceivers(const Variant& type) {
    auto& registry = TheRegistry();
    return registry && registry->types.count(type.HashKey()) != 0;
}

uint64_t RegistryChanges() {
    return TheChanges();
}

// The pointer is borrowed: the static reference in TheQueue keeps ownership, so callers must not
// delete it.
MessageQueue* Queue() {
    return TheQueue().get();
}

} // namespace MessageBus
