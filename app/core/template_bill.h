#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace vyk {

/// Which document a template prints.
enum class TemplateType { invoice, order, temporary };
/// "Invoice", "Order", "Temporary": asset folders, settings map keys and the
/// server's template type.
QString templateTypeKey(TemplateType type);
std::optional<TemplateType> templateTypeByKey(QStringView key);

/// The sections of a receipt, top to bottom.
enum class TemplateSection { welcome, barcode, locationInfo, header, detail, summary, note, footer };
inline constexpr TemplateSection kTemplateSections[] = {
    TemplateSection::welcome, TemplateSection::barcode, TemplateSection::locationInfo, TemplateSection::header,
    TemplateSection::detail,  TemplateSection::summary, TemplateSection::note,         TemplateSection::footer,
};
/// The section's element name ("Welcome", "LocationInfo", ...).
QString templateSectionElement(TemplateSection section);

/// One printed line of a section, found by its name.
struct TemplateLine {
    QString name;
    QString text;
    QString field;
    bool visible = true;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    /// "Left", "Center" or "Right" as the designer writes it; any text is kept.
    QString horizontalAlignment = QStringLiteral("Left");
    double fontSize = 10;

    /// Name, visibility and text, for diagnostics.
    QString debugText() const;
    bool operator==(const TemplateLine&) const = default;
};

/// Covers all nine fields, like ==.
std::size_t qHash(const TemplateLine& line, std::size_t seed = 0) noexcept;

/// A template that is not a receipt template at all (malformed XML, a
/// document type declaration, another root, oversized text).
class TemplateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A designed receipt template: which lines print, in which section, with
/// which alignment, weight and size. Read from and written to XML text.
struct TemplateBill {
    /// Text above this many UTF-8 bytes is refused before parsing.
    static constexpr qsizetype kMaxXmlBytes = 1 << 20;

    std::optional<QString> templateName;
    QString paperSize = QStringLiteral("K80");
    QString fontFamily = QStringLiteral("Segoe UI");
    std::optional<QString> numberFormat;
    int numberLine = 1;
    /// A missing section is absent; parse() gives all eight.
    std::map<TemplateSection, QList<TemplateLine>> sections;

    /// Throws TemplateFormatError ("Malformed TemplateBill XML: …",
    /// "Not a TemplateBill: <…>"). Values that cannot be read take defaults.
    static TemplateBill parse(const QString& xml);
    /// Completed with the default lines: missing ones are added switched off.
    TemplateBill normalized() const;
    /// Two-space indented XML, LF line ends, no final line feed.
    QString toXml() const;

    /// True only for the exact paper text "K58".
    bool isK58() const { return paperSize == QLatin1String("K58"); }
    QList<TemplateLine> section(TemplateSection section) const;
    /// Every line, section by section.
    QList<TemplateLine> lines() const;
    std::optional<TemplateLine> line(QStringView name) const;
    bool isVisible(QStringView name) const;
    /// Every line with the given line's name replaced by it; all sections present.
    TemplateBill withLine(const TemplateLine& line) const;
    TemplateBill mapLines(const std::function<TemplateLine(const TemplateLine&)>& f) const;

    /// The 35 default lines with their sections, in order.
    static const QList<std::pair<TemplateSection, TemplateLine>>& defaultLines();

    bool operator==(const TemplateBill&) const = default;
};

/// "assets/receipt_templates/<type>/<paper>.<language>.xml"; the language is
/// "en-us" for "en", "fr-fr" for "fr" and "vi-vn" for anything else.
QString defaultTemplateAsset(TemplateType type, const QString& paper, const QString& languageCode);
/// The shipped default template, parsed and completed. Throws
/// TemplateFormatError when the asset is missing or unreadable.
TemplateBill loadDefaultTemplate(TemplateType type, const QString& paper, const QString& languageCode);

}  // namespace vyk
