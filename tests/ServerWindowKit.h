#pragma once

#include "GuiTestKit.h"
#include "ServerFixture.h"

#include "app/FormDesklab.h"

namespace desklab::testkit {

// "Abrir servidor…" in the main window: the dialog's fields filled (the password last) and
// Aceptar pressed. Answers whether the dialog closed; one that stays open (a refusal) is
// cancelled.
inline bool openThroughDialog(FormDesklab& w, const TestServer& server, const QString& database,
                              const QString& user, const QString& password)
{
    bool closed = false;
    onDialog("FormServidor", [&](QDialog* d) {
        type(d, "TxtServidor", server.dir);
        type(d, "TxtPuerto", server.port());
        type(d, "TxtBase", database);
        type(d, "TxtUsuario", user);
        type(d, "TxtClave", password);
        click(d, "CmdOk");
        closed = !d->isVisible();
        if (!closed) {
            click(d, "CmdCancel");
        }
    });
    w.dispatch("AbrirServidor");
    return closed;
}

} // namespace desklab::testkit
