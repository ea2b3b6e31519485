// "Dup.Files by Set": source folders whose files are looked for in search folders, the source
// file filters, the excluded files (of both sides) and the duplicate options.
#pragma once

#include "settings/PageStates.h"

#include <QWidget>

class QPushButton;

namespace skr {

class DupGroup;
class FolderGrid;
class MaskGrid;

class DupSetSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit DupSetSearchPage(QWidget* parent = nullptr);
    void Load(const DupSetPage& page);
    void Store(DupSetPage& page) const;

    FolderGrid *SourceFolders, *SearchFolders;
    MaskGrid *SourceMasks, *ExclMasks;
    DupGroup* Dup;
    QPushButton* btnSearch;

Q_SIGNALS:
    void SearchClicked();
};

} // namespace skr
