#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace vqts::search {

// `s` without its leading and trailing blanks, as a view of the same
// characters (nothing is copied).
QStringView trimmedView(QStringView s);

// The incremental search's match: `cell`, blanks trimmed, begins with
// `trimmedText` (already trimmed), letter case ignored. A blank text matches
// every cell.
inline bool beginsWith(QStringView cell, QStringView trimmedText)
{
    qsizetype start = 0;
    while (start < cell.size() && cell[start] == u' ')
        ++start;
    return cell.sliced(start).startsWith(trimmedText, Qt::CaseInsensitive);
}

// 0-based position of the first of `count` cells, in order, that begins with
// `text` (see beginsWith; the text is trimmed here); -1 when none does.
// `cellAt(i)` gives cell i as anything a QStringView can be made of.
template <typename CellAt>
int firstMatch(int count, CellAt &&cellAt, QStringView text)
{
    const QStringView wanted = trimmedView(text);
    for (int i = 0; i < count; ++i) {
        if (beginsWith(cellAt(i), wanted))
            return i;
    }
    return -1;
}

// The values a search box offers for its column: the distinct texts of the
// `count` cells, blanks trimmed, blank ones left out, sorted in the user's
// alphabetical order (letter case ignored).
QStringList possibleValues(int count, const std::function<QString(int)> &cellAt);

} // namespace vqts::search
