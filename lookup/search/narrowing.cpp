#include "lookup/search/narrowing.h"

#include "support/text.h"

using namespace Qt::Literals::StringLiterals;

namespace vqts::search {

qsizetype sortTailPosition(QStringView sql)
{
    return sql.indexOf(u"order by", 0, Qt::CaseInsensitive);
}

QString likeCondition(QStringView field, QStringView typed)
{
    QString quoted = typed.toString();
    quoted.replace(u'\'', u"''"_s);
    return field % u" like '%"_s % quoted % u"%' "_s;
}

QString narrowedQuery(QStringView sql, QStringView withoutOrder, QStringView order,
                      QStringView field, QStringView typed)
{
    const QString joint = text::containsIgnoreCase(sql, u"where") ? u" and "_s : u" where "_s;
    return withoutOrder % joint % likeCondition(field, typed) % order;
}

} // namespace vqts::search
