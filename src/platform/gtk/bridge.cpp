/*
 * Receives messages from the page on the main loop, runs their operations on detached threads and
 * evaluates the answering scripts back on the main loop. Each accepted call raises
 * CallCount::running once in receive and lowers it once through settleLater, which is what
 * whenIdle relies on. Call threads hold shared pointers and a weak view rather than the bridge
 * itself, so they may outlast it. Watched calls also send reports through ProgressPushes and can
 * be cancelled by id.
 */
#include "platform/gtk/bridge.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/bridge_call.h"
#include "platform/gtk/interface_scheme.h"

namespace oak::gtk {

namespace {

// The web view as seen from call threads: it may be gone when a call ends.
class WeakView {
 public:
  explicit WeakView(WebKitWebView* view) { g_weak_ref_init(&ref_, view); }
  ~WeakView() { g_weak_ref_clear(&ref_); }
  // GLib registers a weak reference by its address, so the object must not be copied or moved.
  WeakView(const WeakView&) = delete;
  WeakView& operator=(const WeakView&) = delete;
  // Returns a strong reference, or null once the view is gone; the caller must unref what it gets.
  WebKitWebView* get() { return static_cast<WebKitWebView*>(g_weak_ref_get(&ref_)); }

 private:
  GWeakRef ref_;
};

// Runs `work` on the main loop, where the view lives.
void onMainLoop(std::function<void()> work) {
  // From a call thread the work is queued. On the main thread GLib runs it straight away, so
  // callers must be ready for it to finish before this returns.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // One run is enough; GLib then calls the last function, which deletes the heap copy of the
        // work.
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void evaluate(WeakView& weak, const std::string& script) {
  if (WebKitWebView* view = weak.get()) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
    g_object_unref(view);
  }
}

// Evaluates the settle script on the main loop; the call counts as ended
// from then on.
void settleLater(std::shared_ptr<WeakView> view, std::shared_ptr<Bridge::CallCount> calls,
                 std::string script) {
  onMainLoop([view = std::move(view), calls = std::move(calls), script = std::move(script)] {
    evaluate(*view, script);
    // Counted down after the script is handed over, so whoever waits for idle runs once the page's
    // answer is on its way.
    calls->ended();
  });
}

// The reports of one watched call reach the page at the main loop's pace:
// at most one push waits at a time, and it carries the latest report.
class ProgressPushes : public std::enable_shared_from_this<ProgressPushes> {
 public:
  ProgressPushes(std::shared_ptr<WeakView> view, Json id)
      : view_(std::move(view)), id_(std::move(id)) {}

  // May be called from the thread doing the work. If three reports come before the main loop gets
  // round to them, the first schedules a push, the next two replace its content, and the page
  // hears the third.
  void push(const ProgressReport& report) {
    {
      std::lock_guard lock(mutex_);
      bool scheduled = waiting_.has_value();
      waiting_ = report;
      if (scheduled) return;
    }
    // Scheduled outside the lock because the work may run at once on the main thread, where
    // pushLatest takes the same mutex.
    onMainLoop([self = shared_from_this()] { self->pushLatest(); });
  }

 private:
  void pushLatest() {
    ProgressReport report;
    {
      std::lock_guard lock(mutex_);
      // A push is scheduled just when waiting_ goes from empty to filled, so there is a report to
      // take here. Emptying it lets the next push schedule again.
      report = *std::exchange(waiting_, std::nullopt);
    }
    evaluate(*view_, progressScript(id_, report));
  }

  std::shared_ptr<WeakView> view_;
  Json id_;
  std::mutex mutex_;
  std::optional<ProgressReport> waiting_;
};

// The one shell facility that is not an App operation.
Json setClipboard(const Json& args) {
  // Null marks unusable arguments; receive turns it into a failed call.
  if (!args.is_array() || args.size() != 1 || !args[0].is_string()) return nullptr;
  std::string text = args[0].get<std::string>();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
  // A clipboard manager may keep the text once the program has quit.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return true;
}

}  // namespace

Bridge::Bridge(WebKitWebView* view, std::shared_ptr<const OperationTable> operations)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), operations_(std::move(operations)) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  webkit_user_content_manager_register_script_message_handler(content, kHandlerName);
  // The signal's detail after the double colon must match kHandlerName, or messages would not
  // arrive here.
  handler_ =
      g_signal_connect(content, "script-message-received::oakscribe", G_CALLBACK(onMessage), this);
}

Bridge::~Bridge() {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  // The handler holds a raw pointer to this bridge, so it goes first. The view is released last
  // because the content manager is reached through it.
  g_signal_handler_disconnect(content, handler_);
  webkit_user_content_manager_unregister_script_message_handler(content, kHandlerName);
  g_object_unref(view_);
}

void Bridge::CallCount::ended() {
  if (--running > 0) return;
  // The list is moved out before it runs, so a waiter may call whenIdle again without disturbing
  // the loop.
  for (auto& done : std::exchange(idleWaiters, {})) done();
}

void Bridge::whenIdle(std::function<void()> done) {
  if (calls_->running == 0) {
    done();
    return;
  }
  calls_->idleWaiters.push_back(std::move(done));
}

void Bridge::onMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self) {
  // Only our own page is served; the view never shows another (see
  // keepOnInterface), and its policy lets no frame from elsewhere load.
  if (!isInterfaceAddress(webkit_web_view_get_uri(static_cast<Bridge*>(self)->view_))) {
    std::fprintf(stderr, "bridge: ignored a message from a page that is not the interface\n");
    return;
  }
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (!jsc_value_is_string(value)) {
    std::fprintf(stderr, "bridge: ignored a message that is not a text\n");
    return;
  }
  gchar* text = jsc_value_to_string(value);
  static_cast<Bridge*>(self)->receive(text);
  g_free(text);
}

void Bridge::receive(const std::string& text) {
  std::optional<BridgeCall> call = parseBridgeCall(text);
  if (!call) {
    std::fprintf(stderr, "bridge: ignored a message without a call id\n");
    return;
  }
  auto view = std::make_shared<WeakView>(view_);
  // Counted before any branch, since settleLater can settle the call within this function. Every
  // path below must lead to exactly one settleLater, or whenIdle would wait forever or fire early.
  ++calls_->running;
  if (!call->problem.empty()) {
    settleLater(view, calls_, settleScript(call->id, false, call->problem));
    return;
  }
  if (call->op == "shell.setClipboard") {
    Json done = setClipboard(call->args);
    settleLater(view, calls_,
                done.is_null()
                    ? settleScript(call->id, false, "shell.setClipboard expects one text")
                    : settleScript(call->id, true, done));
    return;
  }
  if (call->op == "shell.cancel") {
    const Json& args = call->args;
    // The argument is the id of the call to stop, not of this one. Its dumped form is the key
    // runWatched registered, so id 7 matches "7". A call that is no longer running simply answers
    // false.
    bool stopped = args.is_array() && args.size() == 1 && args[0].is_number() &&
                   watched_->cancel(args[0].dump());
    settleLater(view, calls_, settleScript(call->id, true, stopped));
    return;
  }
  if (call->watch) {
    runWatched(call->id, std::move(call->op), std::move(call->args));
    return;
  }
  if (call->op == "shell.launchProject") {
    // The exchange empties the offer as it is taken, so a page that asks again gets null instead
    // of opening the book twice.
    if (auto open = std::exchange(launchProject_, nullptr)) {
      runOnThread(call->id, std::move(open));
    } else {
      settleLater(view, calls_, settleScript(call->id, true, nullptr));
    }
    return;
  }
  // Captures the operation table rather than this, because the thread may still run when the
  // bridge is destroyed.
  runOnThread(call->id, [operations = operations_, op = std::move(call->op),
                         args = std::move(call->args)] { return operations->call(op, args); });
}

void Bridge::runOnThread(const Json& id, std::function<CallOutcome()> work) {
  auto view = std::make_shared<WeakView>(view_);
  try {
    // The count is copied into the thread, not moved, because the catch below still needs it to
    // settle the call if no thread can be started.
    std::thread([view, calls = calls_, id, work = std::move(work)] {
      settleLater(view, calls, settleScript(id, work()));
    }).detach();
  } catch (const std::system_error& e) {
    settleLater(view, calls_,
                settleScript(id, false, std::string("cannot start the call: ") + e.what()));
  }
}

void Bridge::runWatched(const Json& id, std::string op, Json args) {
  auto pushes = std::make_shared<ProgressPushes>(std::make_shared<WeakView>(view_), id);
  std::string key = id.dump();
  std::shared_ptr<Progress> progress =
      watched_->start(key, [pushes](const ProgressReport& report) { pushes->push(report); });
  // Two running calls under one key could not be told apart when cancelling, so the second is
  // refused.
  if (!progress) {
    settleLater(std::make_shared<WeakView>(view_), calls_,
                settleScript(id, false, "the call's id is already in use"));
    return;
  }
  runOnThread(id, [operations = operations_, watched = watched_, key = std::move(key),
                   progress = std::move(progress), op = std::move(op), args = std::move(args)] {
    CallOutcome outcome = operations->call(op, args, *progress);
    // The key is freed before the outcome is sent, so the page can reuse the id as soon as it
    // hears the answer.
    watched->finish(key);
    return outcome;
  });
}

void Bridge::offerLaunchProject(std::function<CallOutcome()> open) {
  launchProject_ = std::move(open);
}

}  // namespace oak::gtk
