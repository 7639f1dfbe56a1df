#pragma once

#include "platform/service_instance.h"

#include <QColor>
#include <QObject>
#include <QStringList>

class QQmlEngine;
class QJSEngine;

namespace vidora {

// The application theme: the orange accent, the font fallbacks, the light or dark mode
// taken from the system palette for the plain pages, and the one dark palette of the
// capture screens (home, settings, album, viewer and their pop-ups), whose white
// buttons and badge texts need a dark ground whatever the system mode.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY darkChanged)
    // Capture screens.
    Q_PROPERTY(QColor ground MEMBER ground_ CONSTANT)           // page ground
    Q_PROPERTY(QColor surface MEMBER surface_ CONSTANT)         // cards, tiles, bars
    Q_PROPERTY(QColor raised MEMBER raised_ CONSTANT)           // selector, buttons on a card
    Q_PROPERTY(QColor line MEMBER line_ CONSTANT)               // borders and separators
    Q_PROPERTY(QColor text MEMBER text_ CONSTANT)               // main text, white icons
    Q_PROPERTY(QColor textDim MEMBER textDim_ CONSTANT)         // secondary text
    Q_PROPERTY(QColor textFaint MEMBER textFaint_ CONSTANT)     // hints such as the no-camera text
    Q_PROPERTY(QColor hover MEMBER hover_ CONSTANT)             // overlay on a hovered control
    Q_PROPERTY(QColor pressed MEMBER pressed_ CONSTANT)         // overlay on a pressed control
    Q_PROPERTY(QColor hoverOnLight MEMBER hoverOnLight_ CONSTANT)     // the same on a white control
    Q_PROPERTY(QColor pressedOnLight MEMBER pressedOnLight_ CONSTANT)
    Q_PROPERTY(QColor focus MEMBER focus_ CONSTANT)             // keyboard-focus ring
    Q_PROPERTY(QColor selection MEMBER selection_ CONSTANT)     // marker of the current row
    Q_PROPERTY(QColor record MEMBER record_ CONSTANT)            // record button
    Q_PROPERTY(QColor recordDot MEMBER recordDot_ CONSTANT)      // blinking dots of the badges
    Q_PROPERTY(QColor badge MEMBER badge_ CONSTANT)              // pill behind badge texts
    Q_PROPERTY(QColor popup MEMBER popup_ CONSTANT)              // pop-up panel
    Q_PROPERTY(QColor popupLine MEMBER popupLine_ CONSTANT)
    Q_PROPERTY(QColor popupCurrent MEMBER popupCurrent_ CONSTANT) // the current row of a pop-up
    Q_PROPERTY(QColor placeholder MEMBER placeholder_ CONSTANT)  // empty preview and thumbnail areas
public:
    explicit Theme(QObject *parent = nullptr);

    static Theme *instance() { return ServiceInstance<Theme>::get(); }
    static void setInstance(Theme *theme) { ServiceInstance<Theme>::set(theme); }
    static Theme *create(QQmlEngine *, QJSEngine *) { return ServiceInstance<Theme>::forQml(); }

    QColor accent() const { return QColor(0xE9, 0x86, 0x14); }
    QStringList fontFamilies() const;
    bool dark() const { return dark_; }
    QColor background() const;
    QColor foreground() const;

    // Sets the application font with the fallback list.
    void applyApplicationFont() const;

Q_SIGNALS:
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    bool dark_ = false;

    QColor ground_{0x14, 0x14, 0x14};
    QColor surface_{0x26, 0x26, 0x26};
    QColor raised_{0x2C, 0x2C, 0x2C};
    QColor line_{0x3A, 0x3A, 0x3A};
    QColor text_{0xFF, 0xFF, 0xFF};
    QColor textDim_{0xFF, 0xFF, 0xFF, 0x99};
    QColor textFaint_{0x4B, 0x4B, 0x4B};
    QColor hover_{0xFF, 0xFF, 0xFF, 0x1F};
    QColor pressed_{0xFF, 0xFF, 0xFF, 0x38};
    QColor hoverOnLight_{0x00, 0x00, 0x00, 0x24};
    QColor pressedOnLight_{0x00, 0x00, 0x00, 0x4C};
    QColor focus_{0x5F, 0xA8, 0xFF};
    QColor selection_{0x2F, 0x8C, 0xFF};
    QColor record_{0xF5, 0x22, 0x2D};
    QColor recordDot_{0xC8, 0x23, 0x2F};
    QColor badge_{0x00, 0x00, 0x00, 0xB3};
    QColor popup_{0x26, 0x2A, 0x30};
    QColor popupLine_{0x3A, 0x3F, 0x47};
    QColor popupCurrent_{0x3D, 0x43, 0x4C};
    QColor placeholder_{0x1F, 0x1F, 0x1F};
};

} // namespace vidora
