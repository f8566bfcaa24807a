/*
 * Builds the wait window as a frameless, always-on-top panel centred on the primary screen. A
 * picture label covers it, with white labels on top, a thin progress line near the bottom and a
 * hidden Cancelar button. The progress line's percentChanged drives the percent label through
 * PBChange. setCancellable turns the button on, and after that Escape or a click emits
 * cancelRequested. The destructor clears the global frmaguarde only when it still points at this
 * window.
 */
#include "ui/WaitWindow.h"

#include "ui/Fonts.h"
#include "ui/Skin.h"
#include "ui/ThinProgressLine.h"
#include "ui/WaitPicture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace qir::ui {

Tfrmaguarde* frmaguarde = nullptr;

namespace {

// The translucent background lets the picture show behind the white text; adjustSize fits each
// label to its starting text.
QLabel* whiteLabel(QWidget* parent, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setFont(buttonFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

Tfrmaguarde::Tfrmaguarde()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Aguarde..."));
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: closing frees the window
    // The window below keeps the activation and its focused control, so
    // that the keyboard focus is where the step left it once this goes.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(440, 96);
    setFont(interfaceFont(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::buttonFace);
    setPalette(palette);

    // Created first, so the labels made later are stacked above the picture.
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 440, 96);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap::fromImage(drawWaitPicture()));

    LCab = whiteLabel(this, QStringLiteral("Aguarde..."), {60, 7});

    LMens = whiteLabel(this, QStringLiteral("Gerando Arquivos"), {54, 29});
    // The message line swaps white for a larger red font, centred across x 54 to the right edge
    // (54 + 386 = 440).
    LMens->setFont(interfaceFont(16, true));
    QPalette red = LMens->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    LMens->setPalette(red);
    LMens->setAlignment(Qt::AlignCenter);
    LMens->setGeometry(54, 29, 386, 21);

    LMens1 = whiteLabel(this, QStringLiteral("..."), {54, 56});
    LMens1->hide();
    LMens2 = whiteLabel(this, QStringLiteral("...."), {5, 75});
    LMens2->hide();

    LMTempo = whiteLabel(this, QStringLiteral("Tempo Estimado:"), {238, 76});
    LMTempo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LMTempo->setFixedWidth(97);
    LMTempo->hide();
    LTempo = whiteLabel(this, QStringLiteral("00:00:00"), {346, 76});
    LTempo->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LTempo->setFixedWidth(48);
    LTempo->hide();
    LPer = whiteLabel(this, QStringLiteral("100%"), {402, 76});
    LPer->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LPer->setFixedWidth(34);

    PB = new ThinProgressLine(this);
    // Two pixels high and inset 3 pixels at each side (3 + 434 + 3 = 440), near the bottom of the
    // 96-row window.
    PB->setGeometry(3, 91, 434, 2);
    connect(PB, &ThinProgressLine::percentChanged, this, &Tfrmaguarde::PBChange);

    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setGeometry(358, 60, 76, 24);
    BtnCancelar->hide();
    connect(BtnCancelar, &QPushButton::clicked, this, &Tfrmaguarde::cancelRequested);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

Tfrmaguarde::~Tfrmaguarde() {
    // A newer window already stored in the global is left in place.
    if (frmaguarde == this)
        frmaguarde = nullptr;
}

void Tfrmaguarde::showEvent(QShowEvent* event) {
    // The percent text starts empty on each show and is visible only when the progress line is not
    // hidden; the first percent change fills it.
    LPer->clear();
    LPer->setVisible(!PB->isHidden());
    QWidget::showEvent(event);
}

void Tfrmaguarde::setCancellable() {
    // The keyboard must reach the button: the window takes the activation.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    BtnCancelar->show();
    // As the default button it takes Enter. The focus proxy passes focus given to the window on to
    // the button.
    BtnCancelar->setDefault(true);
    setFocusProxy(BtnCancelar);
    BtnCancelar->setFocus(Qt::OtherFocusReason);
}

void Tfrmaguarde::keyPressEvent(QKeyEvent* event) {
    // Escape only cancels while the button is visible; otherwise it goes to the normal key
    // handling.
    if (event->key() == Qt::Key_Escape && !BtnCancelar->isHidden()) {
        emit cancelRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tfrmaguarde::PBChange(int percent) {
    if (LPer->isHidden())
        LPer->show();
    // For example, 45 shows as "45 %", with a space before the sign.
    LPer->setText(QString::number(percent) + QStringLiteral(" %"));
    if (frmaguarde)
        frmaguarde->repaint();
}

void Tfrmaguarde::paintEvent(QPaintEvent*) {
    // Anything not covered by the picture keeps the button face; the picture
    // covers the whole window, so nothing of it shows in practice.
    QPainter(this).fillRect(rect(), colors::buttonFace);
}

} // namespace qir::ui
