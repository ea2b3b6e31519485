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

class DuplicateSetSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit DuplicateSetSearchPage(QWidget* parent = nullptr);
    void Load(const DuplicateSetPageState& page);
    void Store(DuplicateSetPageState& page) const;

    FolderGrid *SourceFolders, *SearchFolders;
    MaskGrid *SourceMasks, *ExclMasks;
    DupGroup* Dup;
    QPushButton* BtnSearch;

Q_SIGNALS:
    void SearchClicked();
};

} // namespace skr
