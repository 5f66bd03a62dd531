// GTK 3 backend of the platform dialogs. The only file of the engine that calls GTK.
// The dialog lays its controls out at their dialog-unit positions (GtkFixed), scaled by the
// font the way dialog units are defined, with a compact style so the small controls keep
// their sizes.
#include "platform/platform.h"

#include <gtk/gtk.h>

#include "platform/sdl/gtk_box.h"

#include <cstring>
#include <vector>

struct SysControl {
    int id;
    SysControlKind kind;
    int tabStop;
    GtkWidget* widget; // the list box itself for lists
    SysDialog* dialog;
};

struct SysDialog {
    const SysDialogTemplate* dialogTemplate;
    SysDialogProc proc;
    GtkWidget* window;
    std::vector<SysControl*> controls;
    cairo_t* paintContext; // only during SYS_DLG_PAINT
    int ended;
    int result;
};

namespace {

const char* const dialogStyle = "* { font-family: Sans; font-size: 8pt; }"
                                "button { padding: 0 4px; min-height: 0; min-width: 0; }"
                                "checkbutton { padding: 0; min-height: 0; }"
                                "list row { padding: 0 2px; min-height: 0; }"
                                "scrolledwindow { border: 1px solid #8e8e8e; }"
                                "headerbar { min-height: 0; padding: 0 6px; }"
                                "headerbar .title { font-weight: bold; }";

void sendCommand(SysDialog* dialog, int id) {
    if (!dialog->ended) dialog->proc(dialog, SYS_DLG_COMMAND, id);
}

void onClicked(GtkButton*, gpointer data) {
    SysControl* control = (SysControl*)data;
    sendCommand(control->dialog, control->id);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    SysDialog* dialog = (SysDialog*)data;
    if (!dialog->ended) dialog->proc(dialog, SYS_DLG_DESTROY, 0);
    return TRUE; // the window goes when the dialog has ended
}

gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    SysDialog* dialog = (SysDialog*)data;
    dialog->paintContext = cr;
    dialog->proc(dialog, SYS_DLG_PAINT, 0);
    dialog->paintContext = nullptr;
    return FALSE;
}

SysControl* defaultButton(SysDialog* dialog) {
    for (SysControl* c : dialog->controls)
        if (c->kind == SYS_CONTROL_DEFAULT_BUTTON) return c;
    return nullptr;
}

// Focus on a control; a list takes it on its selected item, else on its first, without
// changing the selection.
void focusControl(SysControl* control) {
    if (control->kind != SYS_CONTROL_LIST) {
        gtk_widget_grab_focus(control->widget);
        return;
    }
    GtkListBox* list = GTK_LIST_BOX(control->widget);
    GtkListBoxRow* row = gtk_list_box_get_selected_row(list);
    if (!row) row = gtk_list_box_get_row_at_index(list, 0);
    gtk_widget_grab_focus(row ? GTK_WIDGET(row) : control->widget);
}

SysControl* focusedControl(SysDialog* dialog) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog->window));
    for (SysControl* c : dialog->controls)
        if (focus && (focus == c->widget || gtk_widget_is_ancestor(focus, c->widget))) return c;
    return nullptr;
}

// Tab walks the tab stops in template order; GTK's lists would take it as a move to their
// next item, which also selects it.
void tabTo(SysDialog* dialog, int step) {
    int n = (int)dialog->controls.size();
    int at = -1;
    SysControl* current = focusedControl(dialog);
    for (int i = 0; i < n; i++)
        if (dialog->controls[i] == current) at = i;
    if (at < 0 && step < 0) at = 0;
    for (int k = 1; k <= n; k++) {
        SysControl* c = dialog->controls[((at + step * k) % n + n) % n];
        if (c->tabStop) {
            focusControl(c);
            return;
        }
    }
}

gboolean onKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
    SysDialog* dialog = (SysDialog*)data;
    switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        tabTo(dialog,
              (event->state & GDK_SHIFT_MASK) || event->keyval == GDK_KEY_ISO_Left_Tab ? -1 : 1);
        return TRUE;
    case GDK_KEY_Escape:
        sendCommand(dialog, SYS_DLG_CANCEL);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
        // A focused push button takes Enter itself; anywhere else it presses the default.
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        for (SysControl* c : dialog->controls)
            if (c->widget == focus && c->kind == SYS_CONTROL_BUTTON) return FALSE;
        if (SysControl* def = defaultButton(dialog)) sendCommand(dialog, def->id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

GtkWidget* makeList(int scrollable, GtkWidget** listOut) {
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   scrollable ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
    GtkWidget* list = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
    gtk_container_add(GTK_CONTAINER(scroller), list);
    // Keyboard moves keep the focused row in view.
    gtk_container_set_focus_vadjustment(
        GTK_CONTAINER(list), gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller)));
    *listOut = list;
    return scroller;
}

GtkListBoxRow* listRow(SysControl* list, int item) {
    if (!list || list->kind != SYS_CONTROL_LIST || item < 0) return nullptr;
    return gtk_list_box_get_row_at_index(GTK_LIST_BOX(list->widget), item);
}

// Dialog base units from the dialog's font, as the dialog-unit definition measures them.
void baseUnits(GtkWidget* window, int* unitX, int* unitY) {
    PangoLayout* layout = gtk_widget_create_pango_layout(
        window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    *unitX = (w / 26 + 1) / 2;
    *unitY = h;
    if (*unitX <= 0) *unitX = 6;
    if (*unitY <= 0) *unitY = 13;
}

void scrollToSelection(SysControl* list) {
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list->widget));
    if (!row) return;
    GtkAdjustment* adj = gtk_container_get_focus_vadjustment(GTK_CONTAINER(list->widget));
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(row), &a);
    if (adj && a.y + a.height > gtk_adjustment_get_value(adj) + gtk_adjustment_get_page_size(adj))
        gtk_adjustment_set_value(adj, a.y + a.height - gtk_adjustment_get_page_size(adj));
}

void drainEvents() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

// GTK, started once for the dialog and the message boxes alike.
bool gtkReady() {
    static int state = 0; // 0 not tried, 1 ready, -1 no display
    if (state == 0) {
        // Keep the C locale: number formatting elsewhere must not follow the desktop's.
        gtk_disable_setlocale();
        g_setenv("NO_AT_BRIDGE", "1", FALSE);
        // Our windows draw no GL through GTK: without this GDK probes GLX when it opens
        // the display, loading the whole GL driver before the dialog can show.
        g_setenv("GDK_GL", "disable", FALSE);
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    }
    return state > 0;
}

// Takes a window off the screen and has the X server done with it before anything else
// opens windows there.
void destroyAndSync(GtkWidget* window) {
    GdkDisplay* display = gdk_display_get_default();
    gtk_widget_destroy(window);
    drainEvents();
    gdk_display_sync(display);
    drainEvents();
}

} // namespace

int gtkMessageBox(const char* text, const char* caption, int isError) {
    if (!gtkReady()) return 0;
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                                            isError ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING,
                                            GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), caption);
    // The caption drawn by the box itself, as the setup dialog's, so that it shows also
    // where no window manager decorates windows.
    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(header), caption);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), FALSE);
    gtk_widget_show(header);
    gtk_window_set_titlebar(GTK_WINDOW(box), header);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_window_present(GTK_WINDOW(box));
    gtk_dialog_run(GTK_DIALOG(box));
    destroyAndSync(box);
    return 1;
}

void sysDialogBoxAsync(const SysDialogTemplate* t, SysDialogProc proc, SysDialogDone done,
                       void* user) {
    // GTK runs it modally; it has ended when sysDialogBox returns.
    int result = sysDialogBox(t, proc);
    if (done) done(user, result);
}

int sysDialogBox(const SysDialogTemplate* t, SysDialogProc proc) {
    if (!gtkReady()) return -1;

    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, dialogStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    SysDialog dialog = {t, proc, nullptr, {}, nullptr, 0, 0};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dialog.window = window;
    gtk_window_set_title(GTK_WINDOW(window), t->caption);
    // A caption drawn by the dialog itself, with no close box, also where no window
    // manager decorates windows.
    GtkWidget* header = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(header), t->caption);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), FALSE);
    gtk_window_set_titlebar(GTK_WINDOW(window), header);
    gtk_window_set_deletable(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

    int unitX, unitY;
    baseUnits(window, &unitX, &unitY);
    auto px = [&](int du) { return du * unitX / 4; };
    auto py = [&](int du) { return du * unitY / 8; };

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, px(t->width), py(t->height));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    if (t->pictureWidth > 0 && t->pictureHeight > 0) {
        GtkWidget* picture = gtk_drawing_area_new();
        gtk_widget_set_size_request(picture, t->pictureWidth, t->pictureHeight);
        g_signal_connect(picture, "draw", G_CALLBACK(onDraw), &dialog);
        gtk_fixed_put(GTK_FIXED(fixed), picture, t->pictureX, t->pictureY);
    }

    for (int i = 0; i < t->controlCount; i++) {
        const SysControlTemplate& ct = t->controls[i];
        SysControl* control = new SysControl{ct.id, ct.kind, ct.tabStop, nullptr, &dialog};
        GtkWidget* placed = nullptr;
        switch (ct.kind) {
        case SYS_CONTROL_LIST:
            // Only a list tall enough for a few items gets a scroll bar, as in the template.
            placed = makeList(py(ct.height) > 3 * unitY, &control->widget);
            break;
        case SYS_CONTROL_CHECK:
            placed = control->widget = gtk_check_button_new_with_label(ct.text);
            g_signal_connect(placed, "clicked", G_CALLBACK(onClicked), control);
            break;
        case SYS_CONTROL_BUTTON:
        case SYS_CONTROL_DEFAULT_BUTTON:
            placed = control->widget = gtk_button_new_with_label(ct.text);
            gtk_button_set_relief(GTK_BUTTON(placed), GTK_RELIEF_NORMAL);
            g_signal_connect(placed, "clicked", G_CALLBACK(onClicked), control);
            if (ct.kind == SYS_CONTROL_DEFAULT_BUTTON) {
                gtk_widget_set_can_default(placed, TRUE);
                gtk_style_context_add_class(gtk_widget_get_style_context(placed),
                                            "suggested-action");
            }
            break;
        case SYS_CONTROL_LABEL:
            placed = control->widget = gtk_label_new(ct.text);
            gtk_label_set_xalign(GTK_LABEL(placed), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(placed), 1.0f);
            break;
        }
        gtk_widget_set_size_request(placed, px(ct.width), py(ct.height));
        gtk_fixed_put(GTK_FIXED(fixed), placed, px(ct.x), py(ct.y));
        dialog.controls.push_back(control);
    }

    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), &dialog);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), &dialog);

    proc(&dialog, SYS_DLG_INIT, 0);
    if (!dialog.ended) {
        if (SysControl* def = defaultButton(&dialog)) gtk_widget_grab_default(def->widget);
        gtk_widget_show_all(window);
        gtk_window_present(GTK_WINDOW(window));
        drainEvents();
        // Focus starts on the first tab stop, as in a dialog whose initialisation returns TRUE.
        for (SysControl* c : dialog.controls)
            if (c->kind == SYS_CONTROL_LIST) scrollToSelection(c);
        for (SysControl* c : dialog.controls) {
            if (c->tabStop) {
                focusControl(c);
                break;
            }
        }
        while (!dialog.ended)
            gtk_main_iteration();
    }

    // Take the dialog off the screen, and have the X server done with it, before the caller
    // opens its own windows there. The toolkit's connection stays open but idle: GTK 3 does
    // not survive closing its default display (its own handlers trip over freed objects).
    destroyAndSync(window);
    for (SysControl* c : dialog.controls)
        delete c;
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css));
    g_object_unref(css);
    return dialog.result;
}

void sysEndDialog(SysDialog* dialog, int result) {
    if (dialog->ended) return;
    dialog->ended = 1;
    dialog->result = result;
}

SysControl* sysDialogControl(SysDialog* dialog, int id) {
    if (!dialog) return nullptr;
    for (SysControl* c : dialog->controls)
        if (c->id == id) return c;
    return nullptr;
}

int sysListAddString(SysControl* list, const char* text) {
    if (!list || list->kind != SYS_CONTROL_LIST || !text) return -1;
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_list_box_insert(GTK_LIST_BOX(list->widget), label, -1);
    gtk_widget_show(label);
    return sysListCount(list) - 1;
}

int sysListSetItemData(SysControl* list, int item, int data) {
    GtkListBoxRow* row = listRow(list, item);
    if (!row) return 0;
    g_object_set_data(G_OBJECT(row), "item-data", GINT_TO_POINTER(data));
    return 1;
}

int sysListSetCurSel(SysControl* list, int item) {
    GtkListBoxRow* row = listRow(list, item);
    if (!row) return 0;
    gtk_list_box_select_row(GTK_LIST_BOX(list->widget), row);
    return 1;
}

int sysListGetCurSel(SysControl* list) {
    if (!list || list->kind != SYS_CONTROL_LIST) return -1;
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list->widget));
    return row ? gtk_list_box_row_get_index(row) : -1;
}

int sysListGetItemData(SysControl* list, int item, int* data) {
    GtkListBoxRow* row = listRow(list, item);
    if (!row) return 0;
    *data = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), "item-data"));
    return 1;
}

int sysListCount(SysControl* list) {
    if (!list || list->kind != SYS_CONTROL_LIST) return 0;
    GList* rows = gtk_container_get_children(GTK_CONTAINER(list->widget));
    int n = (int)g_list_length(rows);
    g_list_free(rows);
    return n;
}

void sysCheckSet(SysControl* check, int checked) {
    if (check && check->kind == SYS_CONTROL_CHECK)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check->widget), checked ? TRUE : FALSE);
}

int sysCheckGet(SysControl* check) {
    if (!check || check->kind != SYS_CONTROL_CHECK) return 0;
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check->widget)) ? 1 : 0;
}

int sysDialogDrawPicture(SysDialog* dialog, const unsigned char* rgb, int width, int height) {
    if (!dialog || !dialog->paintContext || !rgb || width <= 0 || height <= 0) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return 0;
    }
    cairo_surface_flush(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; y++) {
        uint32_t* row = (uint32_t*)(dst + (size_t)y * stride);
        const unsigned char* src = rgb + (size_t)y * width * 3;
        for (int x = 0; x < width; x++, src += 3)
            row[x] = 0xFF000000u | ((uint32_t)src[0] << 16) | ((uint32_t)src[1] << 8) | src[2];
    }
    cairo_surface_mark_dirty(surface);
    cairo_set_source_surface(dialog->paintContext, surface, 0, 0);
    cairo_paint(dialog->paintContext);
    int ok = cairo_status(dialog->paintContext) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
