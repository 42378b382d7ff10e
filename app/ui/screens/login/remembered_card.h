#pragma once

#include <QString>
#include <QWidget>

namespace vyk {

/// The identity remembered from the last sign-in: a letter badge, the name,
/// and the access code with the contact below it.
class RememberedCard : public QWidget {
    Q_OBJECT
public:
    explicit RememberedCard(QWidget* parent = nullptr);
    void setIdentity(const QString& fullName, const QString& domain, const QString& contact);
    QSize sizeHint() const override { return {495, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    QString _detail;
    QString _letter = QStringLiteral("?");
};

/// The product's square mark at the top of the sign-in pages.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(int side = 70, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _side;
};

}  // namespace vyk
