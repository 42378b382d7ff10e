#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace vyk {

class PosShortcuts;

/// A row of widgets filling `holder` edge to edge: the sale screens' bars,
/// parts and slots are built of them. `spacing` below zero keeps the style's.
QHBoxLayout* bareRow(QWidget* holder, int spacing = -1);
/// The same as a column.
QVBoxLayout* bareColumn(QWidget* holder, int spacing = -1);

/// Fills `screen` with its key handler around `content`, which a kit dialog
/// over the screen leaves untouched.
PosShortcuts* fillWithShortcuts(QWidget* screen, QWidget* content);

}  // namespace vyk
