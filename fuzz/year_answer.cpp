// The answer of "Ga naar jaar?", held against a second reading of the same grammar written
// with a regular expression instead of a hand-made scanner.
#include "check.h"
#include "window_rules/kal_logic.h"

#include <QString>
#include <regex>
#include <string>

namespace wd::fuzz {

namespace {

// Leading blanks, sign, decimal digits or $ / x / 0x and hex digits; 0 when it does not convert.
// Decimal must fit the signed 32-bit range, hexadecimal the 32 bits (above 7FFFFFFF negative).
std::int64_t Reference(const std::string& text)
{
    static const std::regex shape(R"(^ *([+-]?)(?:([0-9]+)|(?:\$|[xX]|0[xX])([0-9a-fA-F]+))$)");
    std::smatch m;
    if (!std::regex_match(text, m, shape))
        return 0;
    const bool negative = m[1] == "-";
    const bool hex = m[3].matched;
    std::string digits = hex ? m[3].str() : m[2].str();
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > (hex ? 8u : 10u))
        return 0;
    const unsigned long long magnitude = digits.empty() ? 0 : std::stoull(digits, nullptr, hex ? 16 : 10);
    std::int64_t value;
    if (hex)
        value = std::int32_t(std::uint32_t(magnitude));
    else if (magnitude > 2147483648ull)
        return 0;
    else
        value = std::int64_t(magnitude);
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return 0;
    return value;
}

// Characters as the user sees them: a surrogate pair is one.
qsizetype Characters(const QString& s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
    return n;
}

} // namespace

int YearAnswer(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // First byte: read the rest as UTF-8 (what a user types) or as raw UTF-16 units (anything,
    // unpaired surrogates too).
    const QString answer = data[0] & 1 ? QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                                       : QString(reinterpret_cast<const QChar*>(data + 1), qsizetype((size - 1) / 2));

    const std::int32_t value = ParseYearAnswer(answer);
    // Outside ASCII nothing converts, so the UTF-8 form is a faithful copy for the reference.
    FUZZ_CHECK(value == Reference(answer.toStdString()));

    const wd::YearAnswer result = EvaluateYearAnswer(answer);
    if (answer.isEmpty()) {
        FUZZ_CHECK(result.kind == wd::YearAnswer::Empty);
    } else if (Characters(answer) > 4 || value < 1) {
        FUZZ_CHECK(result.kind == wd::YearAnswer::Invalid);
        FUZZ_CHECK(InvalidYearText(answer) == answer + " is een ongeldig jaartal");
    } else {
        FUZZ_CHECK(result.kind == wd::YearAnswer::Valid);
        FUZZ_CHECK(result.year == value && result.year >= 1 && result.year <= 9999);
    }
    return 0;
}

} // namespace wd::fuzz
