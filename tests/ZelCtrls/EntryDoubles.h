#pragma once
// A form for the text-entry controls: named form variables, a window the controls live in,
// controls registered by name, script functions for every event, and typed keys.

#include "ControlDoubles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <map>
#include <string>

class CEntryForm : public CControlFormDouble {
public:
    CEntryForm() { CFormDouble::window = &widget; }

    IZelFormVar* GetFormVar(const char* name) override {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : &it->second;
    }
    CFormVarDouble& AddVar(const std::string& fullName, const std::string& value) {
        CFormVarDouble& var = vars[fullName];
        var.SetName(fullName);
        var.SetStr(value, 0);
        return var;
    }
    // Names the control, hands it the form and the script, and registers it.
    void Add(CZelControl& control, const std::string& name) {
        control.setName("NAME", name);
        control.SetForm(this);
        control.SetScript(&script);
        controls[name] = &control;
    }

    std::map<std::string, CFormVarDouble> vars;
    QWidget widget;
    CScriptRecorder script;
};

// Every event of the control runs the script function "On" + its name.
inline void ScriptEvents(CZelControl& control) {
    std::vector<std::string> names;
    control.GetEventMap(names);
    std::string xml = "<CONTROL>";
    for (const std::string& name : names)
        xml += "<EVENT NAME='" + name + "'>On" + name + "</EVENT>";
    xml += "</CONTROL>";
    CXMLParser parser;
    if (parser.loadXML(xml)) control.ReadData(parser.GetRoot().GetFirstChild());
}

// Sends one key press; returns whether the window (or its control) accepted it.
inline bool Press(QWidget* window, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(window, &event);
    return event.isAccepted();
}

inline void Type(QWidget* window, const QString& text) {
    for (QChar ch : text)
        Press(window, ch.toUpper().unicode(), QString(ch));
}
