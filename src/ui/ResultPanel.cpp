#include "ui/ResultPanel.h"

#include "ui/CaptionBar.h"
#include "ui/PictureButton.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace qir::ui {

ResultPanel::ResultPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);

    caption = new CaptionBar(QStringLiteral("Resultado da Pesquisa"), 13, 20, this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFrameShape(QFrame::NoFrame);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    navigationStrip = new QFrame(this);
    navigationStrip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    navigationStrip->setFixedHeight(37);
    const auto navButton = [this](const char* name, ButtonPicture picture, int left) {
        auto* button = new PictureButton(QString(), picture, navigationStrip);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 3, 36, 31);
        return button;
    };
    BtnPrimeiro = navButton("BtnPrimeiro", ButtonPicture::First, 4);
    BtnAnterior = navButton("BtnAnterior", ButtonPicture::Prior, 41);
    BtnProximo = navButton("BtnProximo", ButtonPicture::Next, 79);
    BtnUltimo = navButton("BtnUltimo", ButtonPicture::Last, 117);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(navigationStrip);
}

} // namespace qir::ui
