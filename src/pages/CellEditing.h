#pragma once
// CellEditing: how the data grid's editor opens a stored value, and how an
// edited text goes back. A value is edited as text only when it is text the
// editor can hold exactly: valid UTF-8 of at most EditableBytes. A BLOB, or
// a text whose bytes are not valid UTF-8, opens read-only as hexadecimal
// digits (no text editor can give its bytes back unchanged); a value longer
// than EditableBytes opens read-only on its first part, with its size in
// the status bar, and Save to File... writes the whole of it. Opening and
// leaving an editor without typing writes nothing.
#include "db/TableRows.h"

#include <cstdint>
#include <string>

namespace CellEditing {

// Text up to this size opens whole and editable. The cell editor is one
// line, laid out whole: it takes about a third of a second for 256 KiB and
// grows with the text (seconds for a few megabytes), so longer values open
// on their first part.
constexpr size_t EditableBytes = 256 * 1024;
// What a read-only editor shows of a longer text.
constexpr size_t PreviewTextBytes = 16 * 1024;
// What it shows of a BLOB (or of text that is not UTF-8), in bytes; each
// takes two digits.
constexpr size_t PreviewHexBytes = 8 * 1024;

// A size as people read it: "3 bytes", "1.5 KB", "250.0 MB" (1024 based).
std::string SizeText(int64_t bytes);

// What the editor of a stored value opens with. A NULL opens empty, with
// "NULL" as its placeholder: no text of its own that typing would extend.
struct EditorPlan {
    std::string text;
    std::string placeholder;
    bool readOnly = false;
    // Why it is read-only and what it shows, for the status bar; empty when
    // editable.
    std::string note;
};
EditorPlan PlanFor(const TableRows::StoredValue& stored);

// The value to write for an edited text, so that a value keeps its storage
// class: a text typed over an integer that reads as an integer goes in as
// one, over a real as a real when it reads as a number; anything else goes
// in as text (the column's affinity then decides, as for any typed text).
Variant ValueFor(const std::string& text, TableRows::StoredValue::Kind original);

} // namespace CellEditing
