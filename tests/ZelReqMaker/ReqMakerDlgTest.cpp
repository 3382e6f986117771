// The request generator on a frame's request map: the list, the edit marks, the trees, the
// dictionary and its drag.
#include "ReqMakerFixture.h"

#include <QLabel>
#include <QSpinBox>
#include <QTest>

namespace {

using D = CZelReqMakerDlg;

TEST_F(ReqMakerTest, WithoutAMainFrameTheDialogDoesNotOpen) {
    CZelReqMakerDlg dialog;
    EXPECT_EQ(dialog.DoModalDlg(), -1);
    EXPECT_EQ(dialog.GetValuePtr("ZELMAINFRAME"), nullptr);
}

TEST_F(ReqMakerTest, OpensWithTheMapListedAndEmptyTrees) {
    m_frame.requests["190002"]->m_nEditMark = 3; // deleted earlier: still listed
    Run([&] {
        EXPECT_EQ(m_dialog->windowTitle(), "Request Grnerator");
        EXPECT_EQ(ListedCodes(), (Texts{"190001", "190002", "410100"}));
        EXPECT_EQ(Labels(InTree()), Texts{"IN"});
        EXPECT_EQ(Labels(OutTree()), Texts{"OUT"});
        EXPECT_EQ(InTree()->windowTitle(), "IN");
        EXPECT_EQ(OutTree()->windowTitle(), "OUT");
        EXPECT_EQ(Ctrl<QComboBox>(D::IDC_QG_REQTYPE)->currentText(), "All");
        EXPECT_EQ(Ctrl<QComboBox>(D::IDC_QG_OUTTYPE)->currentText(), "Long");
        EXPECT_TRUE(Ctrl<QCheckBox>(D::IDC_QG_DICTIONARY_CHECK)->isChecked());
    });
}

TEST_F(ReqMakerTest, LoadingARowFillsTheFieldsAndTrees) {
    Run([&] {
        ClickRow("190001");
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_CODE)->text(), "190001");
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_NAME)->text(), "Stock quote");
        EXPECT_EQ(Ctrl<QComboBox>(D::IDC_QG_DEST)->currentText(), "stock");
        EXPECT_EQ(Labels(InTree()), (Texts{"IN", "  Seq", "    CODE_IN  S(6)"}));
        EXPECT_EQ(Labels(OutTree()), (Texts{"OUT", "  Seq", "    CODE  S(6)", "    LAST  L(4)", "  Array",
                                            "    BID  L(4)", "    ASK  L(4)"}));
        // Selecting an item shows it; a record empties the fields.
        Select(OutTree(), {1, 1});
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_OUTNAME)->text(), "ASK");
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_OUTLEN)->text(), "4");
        Select(OutTree(), {1});
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_OUTNAME)->text(), "");
    });
    EXPECT_TRUE(m_prompts.prompts.empty());
}

TEST_F(ReqMakerTest, AddMarksANewRequestAndRefusesACodeTheMapHolds) {
    Run([&] {
        ClickRow("190001");
        SetText(D::IDC_QG_CODE, "190009");
        SetText(D::IDC_QG_NAME, "Copy of quote");
        Click(D::IDC_QG_REQADD);
        EXPECT_EQ(ListedCodes(), (Texts{"190001", "190002", "190009", "410100"}));
        EXPECT_EQ(Tree(D::IDC_QG_REQLIST)->currentItem()->text(0), "190009");
        // The loaded request stays loaded: Change now finds its code edited.
        Click(D::IDC_QG_REQCHNG);
        SetText(D::IDC_QG_CODE, "190002");
        Click(D::IDC_QG_REQADD);
    });
    ASSERT_EQ(m_frame.requests.count("190009"), 1u);
    const ZelRequest& added = *m_frame.requests["190009"];
    EXPECT_EQ(added.m_nEditMark, 1);
    EXPECT_EQ(added.m_strName, "Copy of quote");
    EXPECT_EQ(added.m_arrOutRecord.size(), 2u);
    EXPECT_EQ(m_frame.requests["190001"]->m_nEditMark, 0);
    EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 0);
    EXPECT_EQ(PromptTexts(), (Texts{"Request Code is not matched ! ",
                                    "Identical Request Code Exist !!\n\n Request did not Added..."}));
}

TEST_F(ReqMakerTest, ChangeWritesTheWorkingCopyOverTheLoadedRequest) {
    Run([&] {
        Click(D::IDC_QG_REQCHNG); // nothing loaded: nothing to write to
        ClickRow("190001");
        SetText(D::IDC_QG_NAME, "Quote");
        Ctrl<QCheckBox>(D::IDC_QG_ENCRYPT)->setChecked(true);
        Ctrl<QSpinBox>(D::IDC_QG_KEYLEN)->setValue(12);
        Select(OutTree(), {0, 1});
        Click(D::IDC_QG_OUTDEL);
        EXPECT_EQ(m_frame.requests["190001"]->m_arrOutRecord[0].m_arrItem.size(), 2u); // not yet written
        Click(D::IDC_QG_REQCHNG);
        EXPECT_EQ(m_dialog->IsModified(), 0);
    });
    const ZelRequest& changed = *m_frame.requests["190001"];
    EXPECT_EQ(changed.m_nEditMark, 2);
    EXPECT_EQ(changed.m_strName, "Quote");
    EXPECT_EQ(changed.m_nEncrypt, 1);
    EXPECT_EQ(changed.m_nKeyLen, 12);
    ASSERT_EQ(changed.m_arrOutRecord[0].m_arrItem.size(), 1u);
    EXPECT_EQ(changed.m_arrOutRecord[0].m_arrItem[0].m_strName, "CODE");
    EXPECT_TRUE(m_prompts.prompts.empty());
    for (const char* other : {"190002", "410100"}) EXPECT_EQ(m_frame.requests[other]->m_nEditMark, 0);
}

TEST_F(ReqMakerTest, DeleteMarksTheRequestAndLoadsTheRowNowAtItsPlace) {
    Run([&] {
        ClickRow("190002");
        Click(D::IDC_QG_REQDEL);
        EXPECT_EQ(ListedCodes(), (Texts{"190001", "410100"}));
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_CODE)->text(), "410100");
        // The last row gone: the row before it is loaded.
        Click(D::IDC_QG_REQDEL);
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_CODE)->text(), "190001");
        EXPECT_EQ(Labels(InTree()).size(), 3u);
    });
    EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 3);
    EXPECT_EQ(m_frame.requests["410100"]->m_nEditMark, 3);
    EXPECT_EQ(m_frame.requests["190001"]->m_nEditMark, 0);
    EXPECT_EQ(m_frame.requests.size(), 3u);
}

TEST_F(ReqMakerTest, CancelPutsEveryDefinitionBackAsItWas) {
    ZelRequest* held = m_frame.requests["190001"].get();
    held->m_nUseCount = 2; // a form holds it
    const std::string name = held->m_strName;
    Run([&] {
        ClickRow("190001");
        SetText(D::IDC_QG_NAME, "Renamed");
        Click(D::IDC_QG_REQCHNG);
        SetText(D::IDC_QG_CODE, "190009");
        Click(D::IDC_QG_REQADD);
        ClickRow("190002");
        Click(D::IDC_QG_REQDEL);
    }, 2);
    // The holder's definition is the same object, as it was, and still held.
    ASSERT_EQ(m_frame.requests["190001"].get(), held);
    EXPECT_EQ(held->m_strName, name);
    EXPECT_EQ(held->m_nEditMark, 0);
    EXPECT_EQ(held->m_nUseCount, 2);
    EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 0);
    EXPECT_EQ(m_frame.requests.count("190009"), 0u);
    EXPECT_EQ(m_frame.requests.size(), 3u);
}

TEST_F(ReqMakerTest, FindSelectsTheFirstCodeFromTwoLettersWithoutLoadingIt) {
    Run([&] {
        QTreeWidget* list = Tree(D::IDC_QG_REQLIST);
        SetText(D::IDC_QG_FINDED, "4");
        EXPECT_EQ(list->currentItem(), nullptr);
        SetText(D::IDC_QG_FINDED, "19");
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(0), "190001");
        SetText(D::IDC_QG_FINDED, "41");
        EXPECT_EQ(list->currentItem()->text(0), "410100");
        SetText(D::IDC_QG_FINDED, "99");
        EXPECT_EQ(list->currentItem()->text(0), "410100");
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_CODE)->text(), "");
        // Enter in the Find field loads the row; it never closes the dialog.
        QTest::keyClick(Ctrl<QLineEdit>(D::IDC_QG_FINDED), Qt::Key_Return);
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_CODE)->text(), "410100");
        QTest::keyClick(Ctrl<QLineEdit>(D::IDC_QG_NAME), Qt::Key_Return);
        QTest::keyClick(m_dialog.get(), Qt::Key_Enter);
        EXPECT_TRUE(m_dialog->isVisible());
    });
}

TEST_F(ReqMakerTest, TheUnsavedEditsPromptChangesTheLoadedRequestOrAddsANewOne) {
    PromptRecorder yes(zel::IDYES);
    Run([&] {
        ClickRow("190002");
        SetText(D::IDC_QG_NAME, "Order");
        Select(InTree(), {});
        OnRecordDialog([](CRecInfoDlg& dialog) { dialog.findChild<QPushButton*>("1")->click(); });
        Click(D::IDC_QG_ADDREC_IN);
        EXPECT_EQ(m_dialog->IsModified(), 1);
        ClickRow("410100"); // the prompt, answered Yes: Change
        EXPECT_EQ(m_dialog->IsModified(), 0);

        Click(D::IDC_QG_REQCLR);
        SetText(D::IDC_QG_CODE, "500204");
        Select(OutTree(), {});
        OnRecordDialog([](CRecInfoDlg& dialog) { dialog.findChild<QPushButton*>("1")->click(); });
        Click(D::IDC_QG_ADDREC_OUT);
        SetText(D::IDC_QG_FINDED, "41"); // nothing loaded: Yes adds
    });
    ASSERT_EQ(yes.prompts.size(), 2u);
    EXPECT_EQ(yes.prompts[0].text, "Some Request is Edited. \nDo you want to Add or Update ?");
    EXPECT_EQ(yes.prompts[0].caption, "Save or Cancel");
    EXPECT_EQ(yes.prompts[0].flags, zel::MB_YESNO | zel::MB_ICONWARNING);
    EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 2);
    EXPECT_EQ(m_frame.requests["190002"]->m_strName, "Order");
    EXPECT_EQ(m_frame.requests["190002"]->m_arrInRecord.size(), 1u);
    ASSERT_EQ(m_frame.requests.count("500204"), 1u);
    EXPECT_EQ(m_frame.requests["500204"]->m_nEditMark, 1);
    EXPECT_EQ(m_frame.requests["500204"]->m_arrOutRecord.size(), 1u);
}

TEST_F(ReqMakerTest, AnsweredNoThePromptSavesNothingAndCancelPutsBackWhatWasDone) {
    PromptRecorder no(zel::IDNO);
    const int result = Run([&] {
        ClickRow("190001");
        Select(OutTree(), {0, 0});
        Click(D::IDC_QG_OUTDEL);
        Click(D::IDC_QG_REQCLR);
        EXPECT_EQ(Labels(OutTree()), Texts{"OUT"});
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_CODE)->text(), "");
        ClickRow("190002");
        Click(D::IDC_QG_REQDEL);
        EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 3);
    }, CZelDialog::kCancel);
    EXPECT_EQ(result, CZelDialog::kCancel);
    EXPECT_EQ(no.prompts.size(), 1u);
    EXPECT_EQ(m_frame.requests["190001"]->m_arrOutRecord[0].m_arrItem.size(), 2u);
    EXPECT_EQ(m_frame.requests["190001"]->m_nEditMark, 0);
    EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 0);
}

TEST_F(ReqMakerTest, KeysDeleteRequestsAndWalkTheOutputTreeFromItsNameField) {
    Run([&] {
        ClickRow("190001");
        QLineEdit* name = Ctrl<QLineEdit>(D::IDC_QG_OUTNAME);
        Select(OutTree(), {0, 0});
        QTest::keyClick(name, Qt::Key_Down);
        EXPECT_EQ(OutTree()->currentItem(), Node(OutTree(), {0, 1}));
        QTest::keyClick(name, Qt::Key_Up);
        QTest::keyClick(name, Qt::Key_Up);
        EXPECT_EQ(OutTree()->currentItem(), Node(OutTree(), {0}));
        Select(OutTree(), {});
        QTest::keyClick(name, Qt::Key_Up); // nothing above the top node
        EXPECT_EQ(OutTree()->currentItem(), Node(OutTree(), {}));
        // Delete in the request list deletes the selected request.
        QTest::keyClick(Tree(D::IDC_QG_REQLIST), Qt::Key_Delete);
        EXPECT_EQ(ListedCodes(), (Texts{"190002", "410100"}));
    });
    EXPECT_EQ(m_frame.requests["190001"]->m_nEditMark, 3);
}

TEST_F(ReqMakerTest, OkAsksAboutUnsavedEditsAndCancelDoesNot) {
    PromptRecorder yes(zel::IDYES);
    const int ok = Run([&] {
        ClickRow("410100");
        Select(InTree(), {});
        OnRecordDialog([](CRecInfoDlg& dialog) { dialog.findChild<QPushButton*>("1")->click(); });
        Click(D::IDC_QG_ADDREC_IN);
        Click(CZelDialog::kOK);
    });
    EXPECT_EQ(ok, CZelDialog::kOK);
    EXPECT_EQ(yes.prompts.size(), 1u);
    EXPECT_EQ(m_frame.requests["410100"]->m_nEditMark, 2);
    EXPECT_EQ(m_frame.requests["410100"]->m_arrInRecord.size(), 1u);

    Run([&] {
        ClickRow("190002");
        Select(InTree(), {});
        OnRecordDialog([](CRecInfoDlg& dialog) { dialog.findChild<QPushButton*>("1")->click(); });
        Click(D::IDC_QG_ADDREC_IN);
    }, CZelDialog::kCancel);
    EXPECT_EQ(yes.prompts.size(), 1u);
    EXPECT_EQ(m_frame.requests["190002"]->m_nEditMark, 0);
    EXPECT_TRUE(m_frame.requests["190002"]->m_arrInRecord.empty());
}

TEST_F(ReqMakerTest, ItemsGoAfterTheSelectedNodeAndOnlyLaterOnesAreRenumbered) {
    Run([&] {
        ClickRow("190001");
        // The top node selected: no item.
        Select(OutTree(), {});
        SetText(D::IDC_QG_OUTNAME, "VOL");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(Labels(OutTree()).size(), 7u);
        // A record node (its selection empties the fields): the record's first item.
        Select(OutTree(), {1});
        SetText(D::IDC_QG_OUTNAME, "VOL");
        Click(D::IDC_QG_OUTADD);
        // An item node: right after it, between BID and ASK.
        Select(OutTree(), {1, 1});
        SetText(D::IDC_QG_OUTNAME, "char side[1]");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(Labels(OutTree()), (Texts{"OUT", "  Seq", "    CODE  S(6)", "    LAST  L(4)", "  Array",
                                            "    VOL  L(4)", "    BID  L(4)", "    side  S(1)", "    ASK  L(4)"}));
        EXPECT_EQ(OutTree()->currentItem()->text(0), "side  S(1)");
        ASSERT_EQ(Node(OutTree(), {1})->childCount(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(GetTreeData(Node(OutTree(), {1, i}))->m_nIndex, i);
        // The new node is selected and shown; the Name field is ready for the next one.
        EXPECT_EQ(Ctrl<QLineEdit>(D::IDC_QG_OUTNAME)->selectedText(), "side");
        // Change the item: no parser; the Value field only for a constant.
        Select(OutTree(), {1, 2});
        SetType(D::IDC_QG_OUTTYPE, "Const String");
        SetText(D::IDC_QG_OUTNAME, "");
        SetText(D::IDC_QG_OUTVALUE, "B");
        Click(D::IDC_QG_OUTCHNG);
        EXPECT_EQ(Node(OutTree(), {1, 2})->text(0), "B  C-S(1)");
        // Delete: the later items move up one.
        Select(OutTree(), {1, 1});
        Click(D::IDC_QG_OUTDEL);
        ASSERT_EQ(Node(OutTree(), {1})->childCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(GetTreeData(Node(OutTree(), {1, i}))->m_nIndex, i);
        Click(D::IDC_QG_REQCHNG);
    });
    const std::vector<ZelItem>& items = m_frame.requests["190001"]->m_arrOutRecord[1].m_arrItem;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].m_strName, "VOL");
    EXPECT_EQ(items[1].m_nType, 14);
    EXPECT_EQ(items[1].m_strValue, "B");
    EXPECT_EQ(items[2].m_strName, "ASK");
}

TEST_F(ReqMakerTest, NamesAreCheckedAgainstBothSidesExactly) {
    Run([&] {
        ClickRow("190001");
        Select(OutTree(), {0, 1});
        // A Long without a name adds nothing and says nothing.
        SetText(D::IDC_QG_OUTNAME, "");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(Labels(OutTree()).size(), 7u);
        EXPECT_TRUE(m_prompts.prompts.empty());
        // A Skip added on the output side has no name.
        SetType(D::IDC_QG_OUTTYPE, "Skip");
        SetText(D::IDC_QG_OUTNAME, "pad");
        SetText(D::IDC_QG_OUTLEN, "3");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(OutTree()->currentItem()->text(0), "SKIP  (3)");
        // Now a nameless Long meets the nameless skip.
        SetType(D::IDC_QG_OUTTYPE, "Long");
        SetText(D::IDC_QG_OUTNAME, "");
        Click(D::IDC_QG_OUTADD);
        // Taken on the input side; "Last" is another name than "LAST".
        SetText(D::IDC_QG_OUTNAME, "CODE_IN");
        Click(D::IDC_QG_OUTADD);
        SetText(D::IDC_QG_OUTNAME, "Last");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(OutTree()->currentItem()->text(0), "Last  L(4)");
        // "long qty" with String chosen: a Long of 4; "qty2" alone keeps String and the Len field.
        SetType(D::IDC_QG_OUTTYPE, "String");
        SetText(D::IDC_QG_OUTLEN, "7");
        SetText(D::IDC_QG_OUTNAME, "long qty");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(OutTree()->currentItem()->text(0), "qty  L(4)");
        SetType(D::IDC_QG_OUTTYPE, "String"); // the new item's selection showed it in the fields
        SetText(D::IDC_QG_OUTLEN, "7");
        SetText(D::IDC_QG_OUTNAME, "qty2");
        Click(D::IDC_QG_OUTADD);
        EXPECT_EQ(OutTree()->currentItem()->text(0), "qty2  S(7)");
        // An input skip keeps its typed name, which is checked.
        Select(InTree(), {0, 0});
        SetType(D::IDC_QG_INTYPE, "Skip");
        SetText(D::IDC_QG_INNAME, "qty");
        SetText(D::IDC_QG_INLEN, "2");
        Click(D::IDC_QG_INADD);
        SetText(D::IDC_QG_INNAME, "gap");
        QTest::keyClick(Ctrl<QLineEdit>(D::IDC_QG_INNAME), Qt::Key_Return); // Enter adds too
        EXPECT_EQ(Labels(InTree()), (Texts{"IN", "  Seq", "    CODE_IN  S(6)", "    SKIP  (2)"}));
        EXPECT_EQ(m_dialog->IsModified(), 1);
    }, CZelDialog::kCancel);
    EXPECT_EQ(PromptTexts(), (Texts{"Same Named Item Exist !", "Same Named Item Exist !", "Same Named Item Exist !"}));
}

TEST_F(ReqMakerTest, RecordsAreAddedEditedAndDeletedThroughTheRecordDialog) {
    Run([&] {
        ClickRow("190001");
        // Nothing selected: no record and no dialog.
        OutTree()->setCurrentItem(nullptr);
        Click(D::IDC_QG_ADDREC_OUT);
        EXPECT_EQ(Labels(OutTree()).size(), 7u);
        // Before the first record: every record node takes its new place.
        Select(OutTree(), {});
        OnRecordDialog([](CRecInfoDlg& dialog) {
            dialog.findChild<QAbstractButton*>("16136")->click();
            auto* combo = dialog.findChild<QComboBox*>("16137");
            combo->setCurrentIndex(combo->findText("Fixed Long"));
            dialog.findChild<QLineEdit*>("16138")->setText("3");
            dialog.findChild<QPushButton*>("1")->click();
        });
        Click(D::IDC_QG_ADDREC_OUT);
        EXPECT_EQ(Labels(OutTree())[1], "  Array");
        for (int i = 0; i < 3; ++i) {
            const ReqTreeData* data = GetTreeData(Node(OutTree(), {i}));
            EXPECT_EQ(data->m_nIndex, i);
            EXPECT_EQ(data->m_nKind, ReqTreeData::kRecord);
        }
        // A record dialog left with Cancel adds nothing.
        Select(OutTree(), {2, 0});
        OnRecordDialog([](CRecInfoDlg& dialog) { dialog.findChild<QPushButton*>("2")->click(); });
        Click(D::IDC_QG_ADDREC_OUT);
        EXPECT_EQ(Node(OutTree(), {3}), nullptr);
        // Double click edits the record in place.
        Select(OutTree(), {1});
        OnRecordDialog([](CRecInfoDlg& dialog) {
            dialog.findChild<QAbstractButton*>("16136")->click();
            dialog.findChild<QPushButton*>("1")->click();
        });
        Q_EMIT OutTree()->itemDoubleClicked(Node(OutTree(), {1}), 0);
        EXPECT_EQ(Node(OutTree(), {1})->text(0), "Array");
        // Delete the first record with the Delete key: the others move up.
        Select(OutTree(), {0});
        QTest::keyClick(OutTree(), Qt::Key_Delete);
        EXPECT_EQ(GetTreeData(Node(OutTree(), {1}))->m_nIndex, 1);
        // The record an item is added to is the one now at the node's place.
        Select(OutTree(), {1, 0});
        SetText(D::IDC_QG_OUTNAME, "VOL");
        Click(D::IDC_QG_OUTADD);
        Click(D::IDC_QG_REQCHNG);
    });
    const ZelRequest& changed = *m_frame.requests["190001"];
    ASSERT_EQ(changed.m_arrOutRecord.size(), 2u);
    EXPECT_EQ(changed.m_arrOutRecord[0].m_nType, 1);
    EXPECT_EQ(changed.m_arrOutRecord[0].m_arrItem.size(), 2u);
    ASSERT_EQ(changed.m_arrOutRecord[1].m_arrItem.size(), 3u);
    EXPECT_EQ(changed.m_arrOutRecord[1].m_arrItem[1].m_strName, "VOL");
}

// The dictionary leaf whose field has that name, under the NODE of that label.
QTreeWidgetItem* Leaf(QTreeWidget* tree, const QString& node, const QString& name) {
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int n = 0; n < tree->topLevelItem(g)->childCount(); ++n) {
            QTreeWidgetItem* sub = tree->topLevelItem(g)->child(n);
            if (sub->text(0) != node) continue;
            for (int i = 0; i < sub->childCount(); ++i)
                if (sub->child(i)->text(0).startsWith(name + "(")) return sub->child(i);
        }
    return nullptr;
}

TEST_F(ReqMakerTest, TheDictionaryShowsOneLanguageAndDropsFieldsOnTheTrees) {
    Run([&] {
        QTreeWidget* dictionary = Tree(D::IDC_QG_DICTIONARY_LIST);
        ASSERT_EQ(dictionary->topLevelItemCount(), 3);
        EXPECT_EQ(dictionary->topLevelItem(0)->text(0), "Quote");
        EXPECT_EQ(dictionary->topLevelItem(0)->child(0)->text(0), "122102 Stock best five");
        QTreeWidgetItem* last = Leaf(dictionary, "190001 Stock quote", "LAST");
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->text(0), QString::fromUtf8("LAST(현재가)"));
        EXPECT_NE(Leaf(dictionary, "410100 Stock price bars", "M"), nullptr);
        Ctrl<QCheckBox>(D::IDC_QG_DICTIONARY_CHECK)->click();
        last = Leaf(dictionary, "190001 Stock quote", "LAST");
        EXPECT_EQ(last->text(0), QString::fromUtf8("LAST(成交價)"));
        // KOR only: gone under BIG5.
        EXPECT_EQ(Leaf(dictionary, "410100 Stock price bars", "M"), nullptr);

        ClickRow("190001");
        const CDictionaryData vol = *dynamic_cast<CDictionaryNode*>(Leaf(dictionary, "190001 Stock quote", "VOL"))->m_data;
        EXPECT_EQ(vol.m_nType, 1);
        EXPECT_EQ(vol.m_nLen, 4);
        // On a record node: its first item; on an item node: right after it.
        Select(OutTree(), {1});
        m_dialog->OnQgOutDragDrop(vol, OutTree());
        Select(OutTree(), {0, 0});
        const CDictionaryData name = *dynamic_cast<CDictionaryNode*>(Leaf(dictionary, "190001 Stock quote", "NAME"))->m_data;
        m_dialog->OnQgOutDragDrop(name, OutTree());
        EXPECT_EQ(Labels(OutTree()), (Texts{"OUT", "  Seq", "    CODE  S(6)", "    NAME  S(20)", "    LAST  L(4)",
                                            "  Array", "    VOL  L(4)", "    BID  L(4)", "    ASK  L(4)"}));
        // The input tree stores, and checks, the name with "_IN".
        const CDictionaryData code = *dynamic_cast<CDictionaryNode*>(Leaf(dictionary, "190001 Stock quote", "CODE"))->m_data;
        Select(InTree(), {0});
        m_dialog->OnQgOutDragDrop(code, InTree());
        m_dialog->OnQgOutDragDrop(name, InTree());
        EXPECT_EQ(Labels(InTree()), (Texts{"IN", "  Seq", "    NAME_IN  S(20)", "    CODE_IN  S(6)"}));
        // The top node, or the dictionary itself: nothing; the output Name field has the focus.
        const CDictionaryData open = *dynamic_cast<CDictionaryNode*>(Leaf(dictionary, "190001 Stock quote", "OPEN"))->m_data;
        Select(OutTree(), {});
        Ctrl<QLineEdit>(D::IDC_QG_CODE)->setFocus();
        m_dialog->OnQgOutDragDrop(open, OutTree());
        EXPECT_EQ(m_dialog->focusWidget(), Ctrl<QLineEdit>(D::IDC_QG_OUTNAME));
        Ctrl<QLineEdit>(D::IDC_QG_CODE)->setFocus();
        m_dialog->OnQgOutDragDrop(open, dictionary);
        EXPECT_EQ(Labels(OutTree()).size(), 9u);
        EXPECT_EQ(m_dialog->focusWidget(), Ctrl<QLineEdit>(D::IDC_QG_OUTNAME));
    }, CZelDialog::kCancel);
    EXPECT_EQ(PromptTexts(), Texts{"Same Named Item Exist !"});
}

TEST_F(ReqMakerTest, ADragCarriesTheFieldUnderTheMouseGrabToTheTreeBelow) {
    Run([&] {
        ClickRow("190001");
        QTreeWidget* dictionary = Tree(D::IDC_QG_DICTIONARY_LIST);
        // Groups and sub-groups do not drag.
        m_dialog->OnBegindragQgDictionaryList(dictionary->topLevelItem(0));
        m_dialog->OnBegindragQgDictionaryList(dictionary->topLevelItem(0)->child(0));
        EXPECT_FALSE(m_dialog->IsDragging());
        m_dialog->OnBegindragQgDictionaryList(Leaf(dictionary, "190001 Stock quote", "OPEN"));
        ASSERT_TRUE(m_dialog->IsDragging());
        EXPECT_EQ(QWidget::mouseGrabber(), m_dialog.get());
        QLabel* image = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* label = qobject_cast<QLabel*>(window); label && label->isVisible()) image = label;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixmap().size(), QSize(16, 16));
        EXPECT_FALSE(image->pixmap().isNull());
        // Over the LAST node of the output tree, then released there.
        QTreeWidgetItem* lastNode = Node(OutTree(), {0, 1});
        const QPoint over =
            OutTree()->viewport()->mapToGlobal(OutTree()->visualItemRect(lastNode).center());
        m_dialog->OnMouseMove(over);
        EXPECT_EQ(OutTree()->currentItem(), lastNode);
        m_dialog->OnLButtonUp(over);
        EXPECT_FALSE(m_dialog->IsDragging());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(Node(OutTree(), {0, 2})->text(0), "OPEN  L(4)");
    });
}

TEST_F(ReqMakerTest, GalleryShowsALoadedRequestAndTheDictionary) {
    Run([&] {
        ClickRow("190001");
        Select(OutTree(), {1, 0});
        QTreeWidget* dictionary = Tree(D::IDC_QG_DICTIONARY_LIST);
        dictionary->expandItem(dictionary->topLevelItem(0));
        dictionary->expandItem(dictionary->topLevelItem(0)->child(1));
        SaveGalleryWidget("ReqMaker_Generator", *m_dialog);
    });
}

} // namespace
