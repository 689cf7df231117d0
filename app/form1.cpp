#include "app/form1.h"

#include "excel/excel_export.h"
#include "text/ansi_codec.h"
#include "wos/wos_export.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace ruvuvov1 {

namespace {

struct TwipsRect {
    int left, top, width, height;
};

constexpr TwipsRect kClientArea{0, 0, 5304, 2496};
constexpr TwipsRect kLabel1{360, 120, 4092, 2052};
constexpr TwipsRect kCommand1{600, 1680, 1332, 612};
constexpr TwipsRect kCommand2{3000, 1680, 1332, 612};

QRect ToPixels(const TwipsRect& r, double dpi) {
    return {TwipsToPixels(r.left, dpi), TwipsToPixels(r.top, dpi), TwipsToPixels(r.width, dpi),
            TwipsToPixels(r.height, dpi)};
}

// A Kai face as the help text was set in, then any face that has Chinese.
QFont HelpFont() {
    QFont font;
    font.setFamilies({QStringLiteral("华文楷体"), QStringLiteral("STKaiti"), QStringLiteral("KaiTi"),
                      QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPointSize(9);
    return font;
}

// A modal box with one OK button over the window.
void ShowBox(QWidget* window, QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, window->windowTitle(), QString::fromStdString(text), QMessageBox::Ok, window);
    box.exec();
}

// The start and end messages without an icon, an error as a critical one.
CommandMessages BoxesFor(QWidget* window) {
    auto message = [window](const std::string& text) { ShowBox(window, QMessageBox::NoIcon, text); };
    return {message, message, [window](const std::string& text) { ShowBox(window, QMessageBox::Critical, text); }};
}

}  // namespace

int TwipsToPixels(int twips, double logicalDpi) { return static_cast<int>(std::lround(twips * logicalDpi / 1440.0)); }

Form1::Form1(std::filesystem::path folder, QWidget* parent) : QWidget(parent), folder_(std::move(folder)) {
    setWindowTitle(QStringLiteral("Ruvuvov1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/ruvuvov1.png")));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
    setAutoFillBackground(true);
    createLabel();
    createButtons();
    placeControls();
    setTabOrder(Command1, Command2);
    Command1->setFocus(Qt::OtherFocusReason);
}

void Form1::createLabel() {
    Label1 = new QLabel(QString::fromUtf8(kHelpText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setAutoFillBackground(false);
    Label1->setFont(HelpFont());
}

void Form1::createButtons() {
    Command1 = new QPushButton(QStringLiteral("导出xls"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("导出txt"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* button : {Command1, Command2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
}

// Fixed places in twips: resizing the window moves nothing.
void Form1::placeControls() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    resize(ToPixels(kClientArea, dpi).size());
    Label1->setGeometry(ToPixels(kLabel1, dpi));
    Command1->setGeometry(ToPixels(kCommand1, dpi));
    Command2->setGeometry(ToPixels(kCommand2, dpi));
}

void Form1::Command1_Click() {
    ExcelExport::Run(folder_, AnsiCodec::ForSystem(), BoxesFor(this));
}

void Form1::Command2_Click() {
    WosExport::Run(folder_, AnsiCodec::ForSystem(), BoxesFor(this));
}

}  // namespace ruvuvov1
