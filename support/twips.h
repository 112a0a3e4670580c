#pragma once

class QWidget;

// Control geometry in twips (15 per pixel), the unit the windows' layouts are
// written in. A value set through these helpers reads back exactly as set
// while the control's pixel geometry still matches it; otherwise the pixel
// geometry is read and converted.
namespace vqts::twips {

inline constexpr int PerPixel = 15;

int toPixels(int twips);

int left(const QWidget *w);
int top(const QWidget *w);
int width(const QWidget *w);
int height(const QWidget *w);

// A negative width or height is an invalid property value: it throws
// vqts::Failure and leaves the control as it was.
void setLeft(QWidget *w, int twips);
void setTop(QWidget *w, int twips);
void setWidth(QWidget *w, int twips);
void setHeight(QWidget *w, int twips);
void setGeometry(QWidget *w, int left, int top, int width, int height);

} // namespace vqts::twips
