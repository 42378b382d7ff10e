/*
 * Declares the wording of the table layout screen as functions returning a QString, so each call
 * builds its text afresh and a caller that keeps the result keeps that language.
 */
#pragma once

#include <QString>

namespace vyk::table_layout_text {

// The table layout screen's own texts in the current language.
QString title();
QString addArea();
QString noArea();
QString editArea();
QString addTable();
QString editTable();
QString seats(qint64 count);
QString tableOccupied();
QString deleteTableQuestion(const QString& name);
QString areaHasPendingOrder();
QString deleteAreaQuestion(const QString& name, qint64 tables);
QString confirmTitle();
QString deleteButton();
QString cancelButton();
QString error(const QString& error);
QString areaNameLabel();
QString tableNameLabel();
QString seatsLabel();
QString saveButton();

}  // namespace vyk::table_layout_text
