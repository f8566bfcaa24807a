/*
 * Lays out the result panel from top to bottom: the caption bar, the log grid that takes all spare
 * height, and a fixed 37-pixel strip holding four picture-only navigation buttons placed by
 * absolute geometry.
 */
#include "ui/ResultPanel.h"

#include "ui/CaptionBar.h"
#include "ui/PictureButton.h"
#include "ui/grid/LogGrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace qir::ui {

ResultPanel::ResultPanel(rs::DataLink& dsLog, QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);

    caption = new CaptionBar(QStringLiteral("Resultado da Pesquisa"), 13, 20, this);

    DBGrid1 = new LogGrid(dsLog, this);
    DBGrid1->setAccessibleName(QStringLiteral("Resultado da Pesquisa"));
    // Columns cannot be dragged into a new order.
    DBGrid1->horizontalHeader()->setSectionsMovable(false);

    navigationStrip = new QFrame(this);
    navigationStrip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    navigationStrip->setFixedHeight(37);
    // The buttons show pictures only: the tooltip and the accessible name
    // say what each does.
    const auto navButton = [this](const char* name, const char* spoken, ButtonPicture picture,
                                  int left) {
        auto* button = new PictureButton(QString(), picture, navigationStrip);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(QString::fromUtf8(spoken));
        button->setToolTip(button->accessibleName());
        // Buttons 36 wide at x 4, 41, 79 and 117 leave gaps of one or two pixels. The strip has no
        // layout, so these positions stay as set.
        button->setGeometry(left, 3, 36, 31);
        return button;
    };
    BtnPrimeiro = navButton("BtnPrimeiro", "Primeiro", ButtonPicture::First, 4);
    BtnAnterior = navButton("BtnAnterior", "Anterior", ButtonPicture::Prior, 41);
    BtnProximo = navButton("BtnProximo", "Próximo", ButtonPicture::Next, 79);
    BtnUltimo = navButton("BtnUltimo", "Último", ButtonPicture::Last, 117);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(navigationStrip);
}

} // namespace qir::ui
