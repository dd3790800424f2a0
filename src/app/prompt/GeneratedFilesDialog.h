#pragma once

#include "codegen/GenerationPreview.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace fq {

// The files a generator is about to write, before any is written: each
// marked new, changed or unchanged against what is on disk, and for the
// selected one what would change, as a unified diff. Write accepts; Cancel
// and Esc reject.
class GeneratedFilesDialog : public QDialog {
    Q_OBJECT
public:
    explicit GeneratedFilesDialog(std::vector<PlannedComparison> files, QWidget* parent = nullptr);

    // What the diff pane shows for a file.
    static QString diffText(const PlannedComparison& file);

    QLabel* lblSummary;
    QTreeWidget* lstFiles;  // one row a file: status word, path
    QPlainTextEdit* txtDiff;
    QPushButton* cmdWrite;
    QPushButton* cmdCancel;

private:
    void showSelectedFile();

    std::vector<PlannedComparison> files_;
};

} // namespace fq
