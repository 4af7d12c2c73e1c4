#pragma once

#include <cstring>
#include <string_view>

namespace sonnelo {

// Splits one ADL line into fields the way the recorder's files are laid out: each call
// skips a run of separators, returns the text up to the next separator and consumes
// that one separator. The separator set may change from call to call (the tempo map
// splits some values at spaces too). An empty view means no field is left.
class CAdlTokenizer {
public:
    explicit CAdlTokenizer(const char* text)
        : m_pText(text ? text : "")
    { }

    std::string_view Next(const char* separators)
    {
        m_pText += std::strspn(m_pText, separators);
        const std::size_t length = std::strcspn(m_pText, separators);
        const std::string_view field(m_pText, length);
        m_pText += length;
        if (*m_pText != '\0')
            ++m_pText;
        return field;
    }

    std::string_view NextField() { return Next("\t"); }

private:
    const char* m_pText;
};

}  // namespace sonnelo
