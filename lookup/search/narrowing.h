#pragma once

#include <QString>
#include <QStringView>

namespace vqts::search {

// Narrowing a lookup's query on the server (F5 in a search box): the box's
// text becomes a condition on its column's field,
//     <field> like '%<text>%'
// appended to the query before its sort tail.

// Position of the sort tail, the first "order by" in any letter case; -1 when
// the query has none.
qsizetype sortTailPosition(QStringView sql);

// The condition for `field` and the text typed in its box, with its closing
// blank. Every apostrophe of the text is doubled, so the text always stays
// inside the quoted pattern; "%" and "_" keep their pattern meaning.
QString likeCondition(QStringView field, QStringView typed);

// The narrowed query: `withoutOrder`, then " and " when `sql` already holds
// "where" (any case) or " where " when it does not, the condition, and
// `order`, the sort tail.
QString narrowedQuery(QStringView sql, QStringView withoutOrder, QStringView order,
                      QStringView field, QStringView typed);

} // namespace vqts::search
