#pragma once
// Shared helpers of the editor-text tests: a storage-and-table fixture and a
// receiver that records the line table's messages as (kind, arg, arg2).
#include "editor/text/GapBuffer.h"
#include "editor/text/LineManager.h"
#include "editor/text/MessageBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct RecordedMessage {
    int64_t kind = 0;
    int64_t arg = 0;
    int64_t arg2 = 0;
    bool operator==(const RecordedMessage& o) const {
        return kind == o.kind && arg == o.arg && arg2 == o.arg2;
    }
};

inline std::ostream& operator<<(std::ostream& os, const RecordedMessage& m) {
    return os << "(" << m.kind << "," << m.arg << "," << m.arg2 << ")";
}

class MessageRecorder : public MessageReceiver {
public:
    void receiveMessage(const MessagePtr& m) override {
        RecordedMessage r;
        r.kind = m->Info(Message::kInfoKind).Int64Value();
        Variant arg = m->Info(Message::kInfoArg);
        r.arg = arg.GetType() == Variant::Type::Dictionary ? int64_t(arg.DictionaryValue()->Count())
                                                           : arg.Int64Value();
        r.arg2 = m->Info(Message::kInfoArg2).Int64Value();
        messages.push_back(r);
        raw.push_back(m);
    }
    std::vector<RecordedMessage> messages;
    std::vector<MessagePtr> raw;
};

// A text in a gap buffer with its line table, and a recorder registered for
// the table's messages (unregistered again at the end of the test).
class TextFixture : public ::testing::Test {
protected:
    void SetUp() override {
        storage = std::make_shared<GapBuffer>();
        table = std::make_shared<LineManager>(storage, 4);
        recorder = std::make_shared<MessageRecorder>();
        MessageBus::RegisterReceiver(recorder, Variant(table));
    }
    void TearDown() override { MessageBus::UnregisterReceiverFromAll(recorder.get()); }

    void Load(const std::string& text) {
        storage->setText(text);
        table->setText(storage->Length());
        recorder->messages.clear();
    }
    // Edits the storage, then the table, as the editor does.
    void Replace(int64_t offset, int64_t length, const std::string& text, bool markDirty = true) {
        storage->replace(offset, length, text);
        table->replace(offset, length, text, markDirty);
    }
    void Insert(int64_t offset, const std::string& text) { Replace(offset, 0, text); }
    void Remove(int64_t offset, int64_t length) {
        storage->remove(offset, length);
        table->remove(offset, length);
    }
    // (offset, length, delimiterLength) of every line.
    std::vector<std::tuple<int64_t, int64_t, int64_t>> Lines() const {
        std::vector<std::tuple<int64_t, int64_t, int64_t>> out;
        for (int64_t i = 0; i < table->Count(); ++i) {
            TextLinePtr l = table->getLine(i);
            out.emplace_back(l->Offset(), l->Length(), l->delimiterLength);
        }
        return out;
    }
    std::vector<RecordedMessage>& Sent() { return recorder->messages; }

    GapBufferPtr storage;
    LineManagerPtr table;
    std::shared_ptr<MessageRecorder> recorder;
};

using LineTuple = std::tuple<int64_t, int64_t, int64_t>;

// Splits a text into (offset, length, delimiter) the way the table must.
inline std::vector<LineTuple> ExpectedLines(const std::u32string& text) {
    std::vector<LineTuple> out;
    int64_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int64_t d = 0;
        if (text[i] == U'\r')
            d = (i + 1 < text.size() && text[i + 1] == U'\n') ? 2 : 1;
        else if (text[i] == U'\n')
            d = 1;
        if (!d)
            continue;
        i += size_t(d - 1);
        out.emplace_back(start, int64_t(i + 1) - start, d);
        start = int64_t(i + 1);
    }
    out.emplace_back(start, int64_t(text.size()) - start, 0);
    return out;
}
