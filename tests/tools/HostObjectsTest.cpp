/*
 * Exercises the objects a host lends to a plug-in: the application object with its interface
 * support and factory for messages, and the handler that logs what the plug-in reports. The tests
 * act as the plug-in would, going through queryInterface and createInstance and casting the
 * untyped result. Each object obtained is put into an owning pointer, so reference counts balance
 * when a test ends.
 */
#include "vsthost/HostObjects.h"
#include "vsthost/Strings.h"

#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstpluginterfacesupport.h>

namespace {

using namespace Steinberg;

TEST(HostApplication, AnswersItsInterfacesAndNoOthers) {
  auto host = owned(new vsthost::HostApplication("Test Host"));
  Vst::String128 name{};
  ASSERT_EQ(host->getName(name), kResultOk);
  EXPECT_EQ(vsthost::ToUtf8(name), "Test Host");

  void* obj = nullptr;
  ASSERT_EQ(host->queryInterface(Vst::IPlugInterfaceSupport_iid, &obj), kResultOk);
  // The query already added a reference for the caller. The owning pointer takes that one over
  // without adding another.
  auto support = owned(static_cast<Vst::IPlugInterfaceSupport*>(obj));
  EXPECT_EQ(support->isPlugInterfaceSupported(Vst::IEditController_iid), kResultTrue);
  EXPECT_NE(support->isPlugInterfaceSupported(IPlugView_iid), kResultTrue);
  // obj still holds the address from the query above, so the null check proves that a failed query
  // clears it.
  EXPECT_EQ(host->queryInterface(IPlugView_iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST(HostApplication, CreatesMessagesAndAttributeLists) {
  auto host = owned(new vsthost::HostApplication);
  // createInstance takes its ids as writable arrays, while the interface ids are constants, so
  // copies are passed.
  TUID messageId, listId, otherId;
  std::memcpy(messageId, Vst::IMessage_iid, sizeof(TUID));
  std::memcpy(listId, Vst::IAttributeList_iid, sizeof(TUID));
  std::memcpy(otherId, IPlugView_iid, sizeof(TUID));
  void* obj = nullptr;
  ASSERT_EQ(host->createInstance(messageId, messageId, &obj), kResultOk);
  auto message = owned(static_cast<Vst::IMessage*>(obj));
  message->setMessageID("hello");
  EXPECT_STREQ(message->getMessageID(), "hello");
  ASSERT_NE(message->getAttributes(), nullptr);
  EXPECT_EQ(message->getAttributes()->setInt("n", 5), kResultOk);
  ASSERT_EQ(host->createInstance(listId, listId, &obj), kResultOk);
  auto list = owned(static_cast<Vst::IAttributeList*>(obj));
  EXPECT_NE(list, nullptr);
  EXPECT_NE(host->createInstance(otherId, otherId, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  EXPECT_NE(host->createInstance(messageId, listId, &obj), kResultOk);  // a class answers its own interface
}

// The request returns no menu but is still logged, with its parameter id.
TEST(ComponentHandler, AnswersTheContextMenuRequestWithNone) {
  auto handler = owned(new vsthost::ComponentHandler);
  void* obj = nullptr;
  ASSERT_EQ(handler->queryInterface(Vst::IComponentHandler3_iid, &obj), kResultOk);
  auto third = owned(static_cast<Vst::IComponentHandler3*>(obj));
  const Vst::ParamID id = 4;
  EXPECT_EQ(third->createContextMenu(nullptr, &id), nullptr);
  handler->restartComponent(Vst::kParamValuesChanged);
  // A restart concerns no parameter, so its id and value stay 0 and only the flags field is
  // filled.
  const std::vector<vsthost::EditEvent> expected = {{vsthost::EditEvent::kContextMenu, 4},
                                                    {vsthost::EditEvent::kRestart, 0, 0, Vst::kParamValuesChanged}};
  EXPECT_EQ(handler->events(), expected);
}

}  // namespace
