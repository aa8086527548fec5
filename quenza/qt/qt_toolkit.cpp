// The Qt main window behind the toolkit interface: menus by control name,
// toolbar buttons by number, the sort-key list over its placeholder, the
// status bar panels, dialogs and boxes, settings and files.
#include "qt/qt_toolkit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QSettings>
#include <QStatusBar>
#include <QStorageInfo>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "qt/grid_model.h"
#include "qt/qt_widgets.h"
#include "toolkit/file_operations.h"

namespace quenza {

namespace {

// Both directions use the local 8-bit encoding, so text converted one way and back is unchanged.
QString qstr(const std::string &text) { return QString::fromLocal8Bit(text.c_str()); }
std::string str(const QString &text) { return text.toLocal8Bit().toStdString(); }
// px() truncates: twips(px(t)) can lose up to 14 twips, while px(twips(n)) always gives n back.
int px(int twips) { return twips / twips_per_pixel; }
int twips(int pixels) { return pixels * twips_per_pixel; }

// "All files|*.*" -> "All files (*)": on this system every file matches "*".
QString qt_filter(const std::string &filter) {
  // A filter without a bar is passed through unchanged. "Zip files|*.zip" becomes "Zip files
  // (*.zip)". Only the first bar splits the string.
  size_t bar = filter.find('|');
  if (bar == std::string::npos) return qstr(filter);
  std::string pattern = filter.substr(bar + 1);
  if (pattern == "*.*") pattern = "*";
  return qstr(filter.substr(0, bar)) + " (" + qstr(pattern) + ")";
}

}  // namespace

// The main window: forwards closing and resizing to the application.
class QuenzaWindow : public QMainWindow {
 public:
  // Only a reference is kept; QtToolkit owns this window, so the toolkit outlives it.
  explicit QuenzaWindow(QtToolkit &toolkit) : toolkit_(toolkit) {}

 protected:
  void closeEvent(QCloseEvent *event) override {
    // If main_unload() returns false, the close is cancelled. With no events object attached, the
    // window always closes.
    if (toolkit_.events() != nullptr && !toolkit_.events()->main_unload()) {
      event->ignore();
      return;
    }
    event->accept();
  }
  void resizeEvent(QResizeEvent *event) override {
    // The base class runs first so the new size is in place when the application reads it.
    QMainWindow::resizeEvent(event);
    if (toolkit_.events() != nullptr) toolkit_.events()->main_resize();
  }

 private:
  QtToolkit &toolkit_;
};

// The grid starts with 2 rows (the header and one data row) and 9 columns.
QtToolkit::QtToolkit(const QString &settings_file)
    : window_(std::make_unique<QuenzaWindow>(*this)), grid_(std::make_unique<QtGrid>(2, 9)),
      settings_file_(settings_file) {
  window_->setWindowIcon(QIcon(product_logo()));
  toolbar_ = window_->addToolBar("Toolbar");
  toolbar_->setObjectName("tbToolBar");
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 16));

  auto *central = new QWidget(window_.get());
  window_->setCentralWidget(central);
  auto *view = new QTableView(central);
  view->setObjectName("zipgrid");
  // The central widget has no layout here, so the view is placed at absolute coordinates: 120
  // twips, i.e. 8 pixels, from the left and 4 pixels down.
  view->move(px(120), 4);
  grid_->attach(view);

  QStatusBar *bar = window_->statusBar();
  bar->setObjectName("sbStatusBar");
  status_panel_ = new QLabel(bar);
  status_panel_->setObjectName("status");
  auto *date_panel = new QLabel(bar);
  date_panel->setObjectName("date");
  auto *time_panel = new QLabel(bar);
  time_panel->setObjectName("time");
  // Stretch 1 gives the status panel all spare width; the date and time stay at the right.
  bar->addWidget(status_panel_, 1);
  bar->addPermanentWidget(date_panel);
  bar->addPermanentWidget(time_panel);
  // The date and time panels keep themselves up to date.
  auto tick = [date_panel, time_panel] {
    date_panel->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    time_panel->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
  };
  // One immediate tick fills the panels so they are not blank for the first second.
  tick();
  auto *clock = new QTimer(bar);
  // The timer and the connection belong to the status bar and go away with it.
  QObject::connect(clock, &QTimer::timeout, bar, tick);
  clock->start(1000);
}

// Resetting the window first deletes the view while grid_, its model, still exists. Relying on
// member order alone would not guarantee that.
QtToolkit::~QtToolkit() {
  // The grid model outlives its view's window.
  window_.reset();
}

void QtToolkit::set_caption(const std::string &caption) { window_->setWindowTitle(qstr(caption)); }
std::string QtToolkit::caption() const { return str(window_->windowTitle()); }

TwipsRect QtToolkit::window_rect() const {
  // Position comes from the frame, size from the inner area. This matches how move and resize read
  // them in set_window_rect.
  QRect frame = window_->frameGeometry();
  return {twips(frame.x()), twips(frame.y()), twips(window_->width()), twips(window_->height())};
}

void QtToolkit::set_window_rect(const TwipsRect &rect) {
  window_->move(px(rect.left), px(rect.top));
  // Size is kept at least 1 pixel, since any value under 15 twips converts to 0.
  window_->resize(std::max(px(rect.width), 1), std::max(px(rect.height), 1));
}

bool QtToolkit::minimized() const { return window_->isMinimized(); }

void QtToolkit::show_main_window() {
  window_->show();
  // Activating the layout right away lets tool_button_rect report real positions straight after
  // showing.
  toolbar_->layout()->activate();
}

void QtToolkit::close_main_window() { window_->close(); }

void *QtToolkit::window_handle() { return window_.get(); }

void QtToolkit::add_menu(const std::string &name, const std::string &caption) {
  QMenu *menu = window_->menuBar()->addMenu(qstr(caption));
  menu->setObjectName(qstr(name));
  // Menus must be added before their items, because add_menu_item looks them up with at(), which
  // throws for an unknown name.
  menus_[name] = menu;
}

void QtToolkit::add_menu_item(const MenuItemInfo &item) {
  QMenu *menu = menus_.at(item.menu);
  // Separators are also stored by name, so set_enabled and action() find them, but they get no
  // shortcut, check state or click handler.
  QAction *action = item.separator ? menu->addSeparator() : menu->addAction(qstr(item.caption));
  action->setObjectName(qstr(item.name));
  actions_[item.name] = action;
  if (item.separator) return;
  if (!item.shortcut.empty()) action->setShortcut(QKeySequence(qstr(item.shortcut)));
  // Every item gets a stored check state; only items that start checked are made checkable now.
  checks_[item.name] = item.checked;
  if (item.checked) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  // The name is copied because the lambda outlives the item reference.
  std::string name = item.name;
  QObject::connect(action, &QAction::triggered, window_.get(), [this, action, name] {
    // The application decides every check mark; undo Qt's own toggling.
    if (action->isCheckable()) action->setChecked(checks_[name]);
    // With no events object attached, clicks are ignored.
    if (events_ != nullptr) events_->menu_click(name);
  });
}

void QtToolkit::set_checked(const std::string &name, bool checked) {
  auto found = actions_.find(name);
  if (found == actions_.end()) return;
  // Unknown names are ignored; any known item becomes checkable here.
  checks_[name] = checked;
  found->second->setCheckable(true);
  found->second->setChecked(checked);
}

bool QtToolkit::checked(const std::string &name) const {
  auto found = checks_.find(name);
  return found != checks_.end() && found->second;
}

void QtToolkit::set_enabled(const std::string &name, bool enabled) {
  auto found = actions_.find(name);
  if (found != actions_.end()) found->second->setEnabled(enabled);
}

bool QtToolkit::enabled(const std::string &name) const {
  auto found = actions_.find(name);
  return found != actions_.end() && found->second->isEnabled();
}

void QtToolkit::add_tool_button(const ToolButtonInfo &button) {
  QAction *action = nullptr;
  if (button.separator) {
    // Separators and placeholders also take a slot in tool_actions_, so button numbers count them,
    // starting at 1.
    action = toolbar_->addSeparator();
  } else if (button.placeholder) {
    auto *space = new QWidget(toolbar_);
    // The placeholder is an empty widget of the given width that holds room on the toolbar.
    // place_drop_down can set a control over it.
    space->setFixedWidth(px(button.width));
    space->setToolTip(qstr(button.tool_tip));
    action = toolbar_->addWidget(space);
  } else {
    action = toolbar_->addAction(toolbar_icon(button.image), qstr(button.tool_tip));
    action->setToolTip(qstr(button.tool_tip));
  }
  action->setObjectName(qstr("button:" + button.key));
  std::string key = button.key;
  if (!button.separator && !button.placeholder)
    QObject::connect(action, &QAction::triggered, window_.get(), [this, key] {
      if (events_ != nullptr) events_->tool_button_click(key);
    });
  tool_actions_.push_back(action);
}

void QtToolkit::set_tool_button_enabled(int index, bool enabled) {
  // Numbers are 1-based; out-of-range numbers are ignored.
  if (index >= 1 && index <= static_cast<int>(tool_actions_.size())) tool_actions_[index - 1]->setEnabled(enabled);
}

bool QtToolkit::tool_button_enabled(int index) const {
  return index >= 1 && index <= static_cast<int>(tool_actions_.size()) && tool_actions_[index - 1]->isEnabled();
}

TwipsRect QtToolkit::tool_button_rect(int index) const {
  if (index < 1 || index > static_cast<int>(tool_actions_.size())) return {};
  // The layout is activated so geometry is current even before the window is shown. The result is
  // in twips relative to the toolbar, and empty for a bad number or an action without a widget.
  toolbar_->layout()->activate();
  QWidget *widget = toolbar_->widgetForAction(tool_actions_[index - 1]);
  if (widget == nullptr) return {};
  QRect area = widget->geometry();
  return {twips(area.x()), twips(area.y()), twips(area.width()), twips(area.height())};
}

void QtToolkit::set_toolbar_visible(bool visible) { toolbar_->setVisible(visible); }
bool QtToolkit::toolbar_visible() const { return !toolbar_->isHidden(); }

void QtToolkit::add_drop_down(const std::string &name, const std::vector<std::string> &entries) {
  // Only one drop-down pointer is kept, and the name argument of the other drop-down methods is
  // not used.
  sorter_ = new QComboBox(toolbar_);
  sorter_->setObjectName(qstr(name));
  for (const std::string &entry : entries) sorter_->addItem(qstr(entry));
  QObject::connect(sorter_, &QComboBox::currentIndexChanged, window_.get(), [this, name](int index) {
    // Changes made by select_drop_down are not reported, because selecting_sorter_ is set around
    // them.
    if (!selecting_sorter_ && events_ != nullptr) events_->drop_down_change(name, index);
  });
}

void QtToolkit::place_drop_down(const std::string &, const TwipsRect &rect) {
  if (sorter_ == nullptr) return;
  int height = sorter_->sizeHint().height();
  // The combo box keeps its natural height and is centred vertically in the rect. For example, a
  // 450-twip (30-pixel) rect with a 22-pixel combo puts it 4 pixels below the rect's top. If the
  // rect is shorter than the combo, it aligns to the top.
  int top = px(rect.top) + std::max((px(rect.height) - height) / 2, 0);
  sorter_->setGeometry(px(rect.left), top, px(rect.width), height);
  // Raising keeps it above the toolbar items it is laid over.
  sorter_->raise();
  sorter_->show();
}

void QtToolkit::select_drop_down(const std::string &, int index) {
  if (sorter_ == nullptr) return;
  // The change signal fires synchronously inside setCurrentIndex, so clearing the flag right
  // afterwards is enough.
  selecting_sorter_ = true;
  sorter_->setCurrentIndex(index);
  selecting_sorter_ = false;
}

// Returns -1 when no drop-down has been added.
int QtToolkit::drop_down_index(const std::string &) const { return sorter_ != nullptr ? sorter_->currentIndex() : -1; }

void QtToolkit::set_drop_down_visible(const std::string &, bool visible) {
  if (sorter_ != nullptr) sorter_->setVisible(visible);
}

bool QtToolkit::drop_down_visible(const std::string &) const { return sorter_ != nullptr && !sorter_->isHidden(); }

void QtToolkit::set_status_text(const std::string &text) { status_panel_->setText(qstr(text)); }
std::string QtToolkit::status_text() const { return str(status_panel_->text()); }
void QtToolkit::set_status_bar_visible(bool visible) { window_->statusBar()->setVisible(visible); }
bool QtToolkit::status_bar_visible() const { return !window_->statusBar()->isHidden(); }

Grid &QtToolkit::grid() { return *grid_; }

FileDialogResult QtToolkit::file_dialog(const FileDialogRequest &request) {
  QFileDialog::Options options;
  // Qt confirms replacement by default, so it is turned off only when not requested.
  if (!request.confirm_replace) options |= QFileDialog::DontConfirmOverwrite;
  QStringList paths;
  QString title = qstr(request.title);
  QString filter = qt_filter(request.filter);
  if (request.save) {
    paths << QFileDialog::getSaveFileName(window_.get(), title, QString(), filter, nullptr, options);
  } else if (request.multi_select) {
    paths = QFileDialog::getOpenFileNames(window_.get(), title, QString(), filter, nullptr, options);
  } else {
    paths << QFileDialog::getOpenFileName(window_.get(), title, QString(), filter, nullptr, options);
  }
  // A cancelled dialog yields an empty path; removing it gives an empty file list.
  paths.removeAll(QString());
  FileDialogResult result;
  for (const QString &path : paths) result.files.push_back(str(path));
  // The title is the file-name part of the first chosen path.
  if (!paths.isEmpty()) result.title = str(QFileInfo(paths.front()).fileName());
  return result;
}

BoxAnswer QtToolkit::message_box(const MessageBoxInfo &request) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (request.icon) {
    case BoxIcon::stop: icon = QMessageBox::Critical; break;
    case BoxIcon::exclamation: icon = QMessageBox::Warning; break;
    case BoxIcon::information: icon = QMessageBox::Information; break;
    case BoxIcon::none: break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if (request.buttons == BoxButtons::yes_no) buttons = QMessageBox::Yes | QMessageBox::No;
  if (request.buttons == BoxButtons::ok_cancel) buttons = QMessageBox::Ok | QMessageBox::Cancel;
  QMessageBox box(icon, qstr(request.title), qstr(request.text), buttons, window_.get());
  // The dialog runs through run_modal, and the answer comes from the clicked button. A plain OK
  // box always answers ok. Otherwise anything but Ok or Yes, such as closing with Escape, counts
  // as cancel or no.
  run_modal(box);
  if (request.buttons == BoxButtons::ok) return BoxAnswer::ok;
  if (request.buttons == BoxButtons::ok_cancel)
    return box.standardButton(box.clickedButton()) == QMessageBox::Ok ? BoxAnswer::ok : BoxAnswer::cancel;
  return box.standardButton(box.clickedButton()) == QMessageBox::Yes ? BoxAnswer::yes : BoxAnswer::no;
}

void QtToolkit::show_extractor(ExtractorForm &form) { run_extractor_dialog(window_.get(), form, drives()); }

void QtToolkit::show_splash(SplashForm &form) { run_splash_window(window_.get(), form); }

std::vector<std::string> QtToolkit::drives() const {
  std::vector<std::string> roots;
  for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady()) roots.push_back(str(volume.rootPath()));
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  if (roots.empty()) roots.push_back("/");
  return roots;
}

void QtToolkit::process_events() { QApplication::processEvents(); }

std::string QtToolkit::get_setting(const std::string &application, const std::string &section,
                                   const std::string &key, const std::string &fallback) const {
  // Without a settings file, the platform's native store is used, named by the application for
  // both organisation and application. With one, an INI file is used. The key "section/key" puts
  // section in a group of that name.
  std::unique_ptr<QSettings> settings =
      settings_file_.isEmpty() ? std::make_unique<QSettings>(qstr(application), qstr(application))
                               : std::make_unique<QSettings>(settings_file_, QSettings::IniFormat);
  // The fallback is returned when the key is absent.
  return str(settings->value(qstr(section + "/" + key), qstr(fallback)).toString());
}

void QtToolkit::save_setting(const std::string &application, const std::string &section, const std::string &key,
                             const std::string &value) {
  // A fresh QSettings is made per call; it writes the value out when destroyed at the end of the
  // call.
  std::unique_ptr<QSettings> settings =
      settings_file_.isEmpty() ? std::make_unique<QSettings>(qstr(application), qstr(application))
                               : std::make_unique<QSettings>(settings_file_, QSettings::IniFormat);
  settings->setValue(qstr(section + "/" + key), qstr(value));
}

bool QtToolkit::copy_file(const std::string &from, const std::string &to) { return copy_replacing(from, to); }
bool QtToolkit::delete_file(const std::string &path) { return delete_if_present(path); }

void QtToolkit::show_help(const std::string &help_folder, const std::string &topic) {
  // The viewer is stored and passed back, so later help requests reuse the same window.
  help_viewer_ = open_help_viewer(window_.get(), help_viewer_, qstr(help_folder), qstr(topic));
}

// The program folder is the directory holding the running executable.
std::string QtToolkit::program_folder() const { return str(QCoreApplication::applicationDirPath()); }

QMainWindow *QtToolkit::main_window() const { return window_.get(); }

QAction *QtToolkit::action(const std::string &name) const {
  auto found = actions_.find(name);
  // Returns null for a name that no menu item registered.
  return found != actions_.end() ? found->second : nullptr;
}

}  // namespace quenza
