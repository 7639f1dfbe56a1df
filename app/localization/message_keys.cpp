#include "message_keys.h"

#include <QMetaEnum>

namespace vidora {

namespace {

template<typename Enum>
QString keyOf(Enum value)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    return QLatin1String(meta.enumName()) + QLatin1Char('.')
           + QLatin1String(meta.valueToKey(static_cast<int>(value)));
}

template<typename Enum>
void appendKeys(QStringList &keys)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    for (int i = 0; i < meta.keyCount(); ++i)
        keys.append(QLatin1String(meta.enumName()) + QLatin1Char('.') + QLatin1String(meta.key(i)));
}

} // namespace

QString messageKey(LanguageIntl value)
{
    return keyOf(value);
}

QString messageKey(AppToastIntl value)
{
    return keyOf(value);
}

QStringList allMessageKeys()
{
    QStringList keys;
    appendKeys<LanguageIntl>(keys);
    appendKeys<AppToastIntl>(keys);
    return keys;
}

} // namespace vidora
