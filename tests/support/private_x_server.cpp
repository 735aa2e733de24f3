/*
 * Starts an Xvfb process and reads from a pipe the display number it picked, which becomes the
 * address that clients use. That read is also the wait for the server: the constructor returns
 * only once a number has arrived, and throws otherwise. closeWindow opens an X connection of its
 * own for each call, looks through the root window's children and sends at most one event, so the
 * object keeps nothing but the process id and the display name.
 */
#include "private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// The 0 (only_if_exists) has the server create a name it does not know yet, so XCB_ATOM_NONE
// stands for a request that failed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The limit counts four-byte units, so at most 4096 bytes of title are read. The value has no
// terminating zero, hence the explicit length; a window without the property yields an empty
// string.
std::string titleOf(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

}  // namespace

PrivateXServer::PrivateXServer() {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 3 in the child is the pipe's write end, matching "-displayfd 3" below.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                  const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("1280x1024x24"),
                  const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    throw std::runtime_error("Xvfb cannot be started (Debian package xvfb): " + std::string(std::strerror(spawned)));
  }
  // Reading "99\n" here gives the display ":99".
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  // The stream ended before any digit came. The destructor does not run for a constructor that
  // throws, so the child is ended and reaped here.
  if (number.empty()) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

namespace {

bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &std::free);
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

bool PrivateXServer::closeWindow(const std::string& title) const {
  // xcb_connect does not return null on failure: the result still has to be tested and
  // disconnected.
  xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
  bool sent = false;
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int k = 0; k < xcb_query_tree_children_length(tree.get()) && !sent; ++k) {
      // Qt keeps unmapped windows of the same title (dialogs made ahead of
      // use): only the one on screen takes the close.
      if (!isViewable(connection, children[k]) || titleOf(connection, children[k]) != title) continue;
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = children[k];
      event.type = atom(connection, "WM_PROTOCOLS");
      event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
      event.data.data32[1] = XCB_CURRENT_TIME;
      // With an empty event mask the event goes to the client that created the window. xcb buffers
      // requests, so the flush has to come before the disconnect.
      xcb_send_event(connection, 0, children[k], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
      xcb_flush(connection);
      sent = true;
    }
  }
  xcb_disconnect(connection);
  return sent;
}

}  // namespace testsupport
