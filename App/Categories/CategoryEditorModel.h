#pragma once

#include "App/ScreenKit/ChoiceListModel.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/CustomCategory.h"
#include "Platform/RecordStore/LiveQuery.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The form that makes a custom category or changes one. Without `categoryID` it creates one; with
// the id of a stored one it edits that, and carries the new name and badge into every operation and
// budget that had its old name. When a sync deletes the category while the form is open, saving
// makes it again from the form.
class CategoryEditorModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The `id` of the category to edit, as UUID text; empty to create one.
    Q_PROPERTY(QString categoryID READ categoryID WRITE setCategoryID NOTIFY categoryIDChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    // The kind of a stored category cannot change.
    Q_PROPERTY(bool isIncome READ isIncome WRITE setIncome NOTIFY formChanged)
    Q_PROPERTY(bool usesEmoji READ usesEmoji WRITE setUsesEmoji NOTIFY formChanged)
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY formChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY formChanged)
    Q_PROPERTY(QString colorName READ colorName WRITE setColorName NOTIFY formChanged)
    // The colour as a token the theme resolves.
    Q_PROPERTY(QString colorTint READ colorTint NOTIFY formChanged)

    // "Название уже занято" shows while this is true.
    Q_PROPERTY(bool showsDuplicate READ showsDuplicate NOTIFY validityChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY validityChanged)
    // The category being edited was deleted on another device meanwhile: saving makes it anew.
    Q_PROPERTY(bool deletedElsewhere READ deletedElsewhere NOTIFY validityChanged)

    // The fixed choices: emojis as themselves, symbols with their names, colours with their names.
    Q_PROPERTY(ChoiceListModel* emojiChoices READ emojiChoiceModel CONSTANT)
    Q_PROPERTY(ChoiceListModel* iconChoices READ iconChoiceModel CONSTANT)
    Q_PROPERTY(ChoiceListModel* colorChoices READ colorChoiceModel CONSTANT)
    // The symbols' names, for a picker that shows the symbols themselves.
    Q_PROPERTY(QStringList iconNames READ iconNames CONSTANT)
    Q_PROPERTY(int selectedEmojiIndex READ selectedEmojiIndex NOTIFY formChanged)
    Q_PROPERTY(int selectedIconIndex READ selectedIconIndex NOTIFY formChanged)
    Q_PROPERTY(int selectedColorIndex READ selectedColorIndex NOTIFY formChanged)

public:
    // What the emoji field holds for a new category: U+2B50 U+FE0F.
    static inline const QString defaultEmoji = QStringLiteral("\u2B50\uFE0F");

    explicit CategoryEditorModel(QObject* parent = nullptr);
    ~CategoryEditorModel() override;

    const QString& categoryID() const { return m_categoryID; }
    void setCategoryID(const QString& id);
    bool isEditing() const { return m_record != nullptr; }
    QString title() const;

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    bool isIncome() const { return m_kind == TransactionKind::income; }
    void setIncome(bool income);
    bool usesEmoji() const { return m_usesEmoji; }
    void setUsesEmoji(bool uses);
    const QString& emoji() const { return m_emoji; }
    void setEmoji(const QString& emoji);
    const QString& icon() const { return m_icon; }
    void setIcon(const QString& icon);
    const QString& colorName() const { return m_colorName; }
    void setColorName(const QString& name);
    QString colorTint() const;

    // The name without whitespace and newlines at either end.
    QString trimmedName() const { return m_name.trimmed(); }
    // Whether the trimmed name matches, ignoring case and diacritics, a built-in category of either
    // kind or another custom category.
    bool isDuplicate() const;
    bool showsDuplicate() const { return !trimmedName().isEmpty() && isDuplicate(); }
    bool canSave() const { return !trimmedName().isEmpty() && !isDuplicate(); }
    bool deletedElsewhere() const { return m_record && m_record->isDeleted(); }
    // What is stored as the emoji: the first character typed when the emoji is on, else nothing.
    QString emojiValue() const;

    int selectedEmojiIndex() const;
    int selectedIconIndex() const;
    int selectedColorIndex() const;
    Q_INVOKABLE void chooseEmoji(int index);
    Q_INVOKABLE void chooseIcon(int index);
    Q_INVOKABLE void chooseColor(int index);

    // Writes the category (and, for a stored one, its name and badge into every operation and
    // budget with its old name). A category deleted elsewhere is made again, with a new id, after
    // the same carrying. False, writing nothing, while the name is empty or taken.
    Q_INVOKABLE bool save();

    const std::shared_ptr<CustomCategory>& record() const { return m_record; }
    ChoiceListModel* emojiChoiceModel() { return &m_emojiChoices; }
    ChoiceListModel* iconChoiceModel() { return &m_iconChoices; }
    ChoiceListModel* colorChoiceModel() { return &m_colorChoices; }
    static QStringList iconNames();

    void componentComplete() override;

Q_SIGNALS:
    void categoryIDChanged();
    void formChanged();
    void validityChanged();

protected:
    void storeAttached() override;

private:
    void loadRecord();
    void resetForm();
    void carryIntoUses(const QString& oldName, const QString& newName, Instant now);

    QString m_categoryID;
    std::shared_ptr<CustomCategory> m_record;
    ScreenQueries::Handle<LiveQuery<CustomCategory>> m_categories;

    QString m_name;
    TransactionKind m_kind = TransactionKind::expense;
    bool m_usesEmoji = false;
    QString m_emoji;
    QString m_icon;
    QString m_colorName;
    ChoiceListModel m_emojiChoices;
    ChoiceListModel m_iconChoices;
    ChoiceListModel m_colorChoices;
};
