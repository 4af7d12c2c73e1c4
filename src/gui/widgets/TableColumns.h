#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <initializer_list>

class QTableView;

namespace sonnelo {

// Every column is the user's to resize. Until the user does, each column is as wide
// as its title and its widest text, and the last one takes what is left; in a table
// too narrow for that, the other columns give way first (from the right, down to their
// titles) so the name columns' texts show in full. The yielding columns, whose texts are
// elided and said in full elsewhere (a tool tip), then give way further, down to the
// header's minimum; only then are other titles cut to their texts, and names shrink
// (elided in the middle) last. So a table fits its view from a small laptop window to a
// full-HD one without sideways scrolling, and follows its rows as they change.
void fitColumnsToWidth(QTableView& table, std::initializer_list<int> nameColumns,
                       std::initializer_list<int> yieldingColumns = {});

// The texts of the column, when cut, lose their end rather than their middle: for a
// column read from its start ("44100 Hz 16-bit stereo").
void elideColumnAtTheRight(QTableView& table, int column);

// A table model's column identifiers ("fileName", ...), in column order: the
// identifier of a column (empty outside the table) and the column of an identifier
// (-1 for none).
template <std::size_t N> QString identifierOfColumn(const char* const (&identifiers)[N], int column)
{
    if (column < 0 || column >= static_cast<int>(N))
        return QString();
    return QString::fromLatin1(identifiers[column]);
}
template <std::size_t N>
int columnOfIdentifierIn(const char* const (&identifiers)[N], const QString& identifier)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (identifier == QLatin1String(identifiers[i]))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace sonnelo
