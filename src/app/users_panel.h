#pragma once

#include <QString>
#include <optional>

#include "text/text_encoding.h"
#include "text_codec.h"
#include "users/users_tree.h"
#include "users_items.h"

namespace ui {
class TreeView;
}

// The Users view as the window uses it: the session's tree shown, the items
// made for it ahead (while an import reads the log), and the node chosen as
// a pass's selection, all in the text conversion of the log shown.
class UsersPanel {
public:
    explicit UsersPanel(ui::TreeView &view) : view_(view) {}

    // Empties the view for a log of that encoding.
    void Clear(TextEncoding encoding);
    // Items the import made while it read the tree it hands to the first pass.
    void KeepImported(UsersItems items) { imported_ = std::move(items); }
    // A pass is about to build the tree, or to take the import's (`imported`).
    void StartTree(bool imported);
    // Shows the tree a pass built, making only the items still missing.
    void Show(const UsersTree &tree);

    // The selected node by the texts the tree holds for it, byte for byte.
    std::optional<TreeSelection> Selection() const;
    // What the status bar says of the selection, the user upper-cased as
    // the log's letters are; empty for none.
    QString SelectionText() const;
    // Selects the node of these texts again; false when there is none (or
    // the view no longer has it).
    bool Reselect(const std::optional<TreeSelection> &node);

private:
    ui::TreeView &view_;
    ui::TextCodec codec_;
    LetterCase letters_ = LetterCase::Ascii;
    UsersItems items_;
    UsersItems imported_;
};
