/*
 * Gives the scripts their native access to the run. The prelude calls field and system to read the
 * report through the host, and get and set to read or change one component by its index into the
 * list given at construction. Reads pass through toScript, which turns Qt values into script
 * values. Writes check the value's type and range, and a bad value raises a TypeError in the
 * engine without changing anything. A host exception is caught and kept for JsReportScripts to
 * rethrow once the script has unwound. A text written through set is flagged per component until
 * takeTextSet clears the flag.
 */
#include "report/script/ScriptBridge.h"

#include "report/template/TemplateBands.h"

#include <QColor>
#include <QDateTime>
#include <QJSEngine>
#include <cmath>

namespace qir::report {
namespace {

// The frame lines by the names scripts use.
std::optional<FrameLine> frameLine(const QString& key) {
    if (key == QLatin1String("frame.left"))
        return FrameLine::Left;
    if (key == QLatin1String("frame.right"))
        return FrameLine::Right;
    if (key == QLatin1String("frame.top"))
        return FrameLine::Top;
    if (key == QLatin1String("frame.bottom"))
        return FrameLine::Bottom;
    return std::nullopt;
}

// These names are stored as they stand and are never converted to hex.
bool isTemplateColourName(const QString& name) {
    for (const char* known : {"clBlack", "clWindowText", "clWhite", "clWindow", "clNone"}) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

ScriptBridge::ScriptBridge(QJSEngine& engine, ScriptHost& host, QStringList dataSets,
                           std::vector<TbndComponent*> components)
    : engine_(engine), host_(host), dataSets_(std::move(dataSets)),
      components_(std::move(components)), textSet_(components_.size(), 0) {}

// throwError only leaves a pending exception in the engine and then returns, so each caller
// returns on its own afterwards.
void ScriptBridge::fail(const QString& message) {
    engine_.throwError(QJSValue::TypeError, message);
}

QJSValue ScriptBridge::toScript(const QVariant& value) {
    // Invalid and null variants both become script null.
    if (!value.isValid() || value.isNull())
        return QJSValue(QJSValue::NullValue);
    switch (value.typeId()) {
    case QMetaType::QString:
        return QJSValue(value.toString());
    case QMetaType::Bool:
        return QJSValue(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Every integer width is passed as a double, since that is the only number type scripts
        // have.
        return QJSValue(value.toDouble());
    case QMetaType::QDate:
        // A date becomes a Date at the start of that day, in local time.
        return engine_.toScriptValue(value.toDate().startOfDay());
    case QMetaType::QDateTime:
        return engine_.toScriptValue(value.toDateTime());
    case QMetaType::QTime:
        // A time becomes text, for example "14:05:09".
        return QJSValue(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    default:
        return QJSValue(value.toString());
    }
}

QJSValue ScriptBridge::field(int dataSet, const QString& name) {
    const QString& ds = dataSets_.at(dataSet);
    try {
        if (std::optional<QVariant> value = host_.fieldValue(ds, name))
            return toScript(*value);
        // This fail raises no C++ exception, so the catch below handles only exceptions from the
        // host. The empty value returned afterwards is ignored, because the engine's pending error
        // is what the script sees.
        fail(host_.fieldNotFoundText(ds, name));
    } catch (...) {
        // No C++ exception may cross the script engine's frames.
        failure_ = std::current_exception();
        fail(QStringLiteral("the report failed"));
    }
    return {};
}

QJSValue ScriptBridge::system(const QString& name) {
    try {
        return toScript(host_.systemVariable(name));
    } catch (...) {
        failure_ = std::current_exception();
        fail(QStringLiteral("the report failed"));
    }
    return {};
}

// The six common keys work for any component. Frame keys work only for views, and text and font
// keys only for memos. Any other key raises a TypeError naming the component and the key.
QJSValue ScriptBridge::get(int index, const QString& key) {
    TbndComponent& c = *components_.at(static_cast<std::size_t>(index));
    if (key == QLatin1String("name"))
        return c.name;
    if (key == QLatin1String("visible"))
        return c.visible;
    if (key == QLatin1String("left"))
        return c.left;
    if (key == QLatin1String("top"))
        return c.top;
    if (key == QLatin1String("width"))
        return c.width;
    if (key == QLatin1String("height"))
        return c.height;
    if (auto* view = dynamic_cast<TbndView*>(&c)) {
        if (std::optional<FrameLine> line = frameLine(key))
            return view->frame.has(*line);
        if (key == QLatin1String("frame.width"))
            return view->frame.width;
        if (key == QLatin1String("frame.color"))
            return view->frame.color;
    }
    if (auto* memo = dynamic_cast<TbndMemoView*>(&c)) {
        if (key == QLatin1String("text"))
            return memo->text();
        if (key == QLatin1String("fillColor"))
            return memo->fillColor;
        const TbndFont& f = memo->font;
        if (key == QLatin1String("font.name"))
            return f.name;
        // This reads the size in points, while the setter stores the height in pixels at 96 dpi.
        if (key == QLatin1String("font.size"))
            return f.points();
        if (key == QLatin1String("font.bold"))
            return f.bold;
        if (key == QLatin1String("font.italic"))
            return f.italic;
        if (key == QLatin1String("font.underline"))
            return f.underline;
        if (key == QLatin1String("font.strikeOut"))
            return f.strikeOut;
        if (key == QLatin1String("font.color"))
            return f.color;
    }
    fail(c.name + QStringLiteral(" has no property ") + key);
    return {};
}

bool ScriptBridge::checkBool(const QString& what, const QJSValue& value) {
    if (value.isBool())
        return true;
    fail(what + QStringLiteral(" takes true or false"));
    return false;
}

bool ScriptBridge::checkNumber(const QString& what, const QJSValue& value) {
    // NaN, infinity, negative values, values above 1e6 and non-numbers such as the string "10" are
    // all rejected.
    if (value.isNumber() && std::isfinite(value.toNumber()) && value.toNumber() >= 0 &&
        value.toNumber() <= 1e6)
        return true;
    fail(what + QStringLiteral(" takes a number of pixels from 0 to 1000000"));
    return false;
}

// A colour as the template keeps it: its own names, or "#rrggbb" for any
// colour name or notation QColor reads ("red", "#f00").
std::optional<QString> ScriptBridge::colour(const QString& what, const QJSValue& value) {
    // A non-string value becomes empty text and then always fails, because the value.isString()
    // test below rejects it. For a string, "red" and "#f00" are both stored as "#ff0000".
    const QString text = value.isString() ? value.toString() : QString();
    if (isTemplateColourName(text))
        return text;
    const QColor color = QColor::fromString(text);
    if (value.isString() && color.isValid())
        return color.name(QColor::HexRgb);
    fail(what + QStringLiteral(" takes a colour (\"red\", \"#ff0000\", \"clNone\"), not ") +
         value.toString());
    return std::nullopt;
}

void ScriptBridge::set(int index, const QString& key, const QJSValue& value) {
    TbndComponent& c = *components_.at(static_cast<std::size_t>(index));
    const QString what = c.name + QLatin1Char('.') + key;
    // This points at whichever of the four geometry fields the key names, or is null when the key
    // names none of them.
    double* geometry = key == QLatin1String("left")     ? &c.left
                       : key == QLatin1String("top")    ? &c.top
                       : key == QLatin1String("width")  ? &c.width
                       : key == QLatin1String("height") ? &c.height
                                                        : nullptr;
    if (geometry) {
        if (checkNumber(what, value))
            *geometry = value.toNumber();
        return;
    }
    if (key == QLatin1String("visible")) {
        if (checkBool(what, value))
            c.visible = value.toBool();
        return;
    }
    if (auto* view = dynamic_cast<TbndView*>(&c)) {
        if (std::optional<FrameLine> line = frameLine(key)) {
            if (checkBool(what, value)) {
                const auto bit = static_cast<unsigned>(*line);
                // The FrameLine value itself is the bit: true sets it in the mask and false clears
                // it, leaving the other lines alone.
                view->frame.typ = value.toBool() ? view->frame.typ | bit : view->frame.typ & ~bit;
            }
            return;
        }
        if (key == QLatin1String("frame.width")) {
            if (checkNumber(what, value))
                view->frame.width = value.toNumber();
            return;
        }
        if (key == QLatin1String("frame.color")) {
            if (std::optional<QString> c = colour(what, value))
                view->frame.color = *c;
            return;
        }
    }
    if (auto* memo = dynamic_cast<TbndMemoView*>(&c)) {
        TbndFont& f = memo->font;
        if (key == QLatin1String("text")) {
            // Any value is accepted and converted with toString. The text is split into lines at
            // \n with a trailing \r dropped, so "a\r\nb" gives the lines "a" and "b".
            memo->memo = value.toString().split(QLatin1Char('\n'));
            for (QString& line : memo->memo) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
            }
            textSet_[static_cast<std::size_t>(index)] = 1;
        } else if (key == QLatin1String("fillColor")) {
            if (std::optional<QString> c = colour(what, value))
                memo->fillColor = *c;
        } else if (key == QLatin1String("font.color")) {
            if (std::optional<QString> c = colour(what, value))
                f.color = *c;
        } else if (key == QLatin1String("font.name")) {
            if (value.isString() && !value.toString().trimmed().isEmpty())
                f.name = value.toString();
            else
                fail(what + QStringLiteral(" takes the name of a font"));
        } else if (key == QLatin1String("font.size")) {
            // Points become pixels at 96 dpi: 12 pt gives 16, and 10 pt gives qRound(13.33), which
            // is 13.
            if (value.isNumber() && value.toNumber() >= 1 && value.toNumber() <= 500)
                f.height = qRound(value.toNumber() * 96.0 / 72.0);
            else
                fail(what + QStringLiteral(" takes a size in points from 1 to 500"));
        } else if (key == QLatin1String("font.bold") || key == QLatin1String("font.italic") ||
                   key == QLatin1String("font.underline") ||
                   key == QLatin1String("font.strikeOut")) {
            if (!checkBool(what, value))
                return;
            bool& flag = key == QLatin1String("font.bold")        ? f.bold
                         : key == QLatin1String("font.italic")    ? f.italic
                         : key == QLatin1String("font.underline") ? f.underline
                                                                  : f.strikeOut;
            flag = value.toBool();
        } else {
            fail(c.name + QStringLiteral(" has no property ") + key);
        }
        return;
    }
    fail(c.name + QStringLiteral(" has no property ") + key);
}

// The flag is read and cleared in one step, so it reports only text set since the previous ask.
// JsReportScripts asks right after each beforePrint handler.
bool ScriptBridge::takeTextSet(int index) {
    char& flag = textSet_[static_cast<std::size_t>(index)];
    const bool was = flag != 0;
    flag = 0;
    return was;
}

} // namespace qir::report
