#pragma once
// Text from the command line or the file system, safe to echo in a message on a terminal.
#include <string>
#include <string_view>

namespace wd::output {

// `text` with every control character shown escaped: \n, \t, \r, \e, \xNN for the other C0
// controls and DEL, \u{NN} for C1 controls and the bidirectional overrides that could turn the
// line round; bytes that are not UTF-8 become \xNN. Everything else is kept as it is.
std::string ShownText(std::string_view text);

} // namespace wd::output
