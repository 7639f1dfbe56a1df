#include "theme.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>

namespace vidora {

Theme::Theme(QObject *parent)
    : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
    refresh();
}

QStringList Theme::fontFamilies() const
{
    return {QStringLiteral("PingFang SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("Roboto")};
}

QColor Theme::background() const
{
    return dark_ ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xF5, 0xF5, 0xF5);
}

QColor Theme::foreground() const
{
    return dark_ ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x20, 0x20, 0x20);
}

void Theme::applyApplicationFont() const
{
    QFont font = QGuiApplication::font();
    font.setFamilies(fontFamilies());
    QGuiApplication::setFont(font);
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void Theme::refresh()
{
    bool dark = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QPalette palette = QGuiApplication::palette();
        dark = palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
    }
    if (dark == dark_)
        return;
    dark_ = dark;
    Q_EMIT darkChanged();
}

} // namespace vidora
