#pragma once
// The program's one quoter of SQL names: every statement it writes with a
// table's, column's, index's or schema's name in it quotes the name here, so
// that any name, whatever characters it holds, names exactly that object
// and cannot end the identifier early.
#include <string>
#include <string_view>

namespace Sql {

// The name between double quotes, every double quote inside it doubled:
// "Order ""Details""". The form the written schema, the dump and the
// pragmas' arguments use.
std::string Quote(std::string_view name);

// The name between square brackets, "[Order Details]", when it holds no "]"
// (a bracketed name ends at the first "]" and has no escape); else Quote's
// form. The form of the table page's queries, DROP and RENAME.
std::string QuoteBracketed(std::string_view name);

} // namespace Sql
