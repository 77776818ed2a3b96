#pragma once

#include "uikit/UXLabel.h"

namespace zv {

// A folder's path as a settings row shows it: the home folder as "~", on one line cut in the middle, in the
// secondary text colour, at most 240 points wide and aligned to the trailing edge. The tooltip holds the path.
class FolderPathLabel : public UXLabel
{
    Q_OBJECT
public:
    static constexpr int maximumWidth = 240;

    explicit FolderPathLabel(QWidget* parent = nullptr);

    // Empty for none. The label's text is the abbreviated path, cut in the middle to fit.
    void setPath(const QString& path);
    // The path with the home folder written "~".
    static QString abbreviatingHome(const QString& path, const QString& home);
};

} // namespace zv
