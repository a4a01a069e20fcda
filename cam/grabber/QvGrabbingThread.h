#pragma once

// The grabbing thread of one data channel: it grabs into an image buffer
// without pause, never waiting inside a grab for the image itself, until it
// is stopped. The channel state owns it; deleting it stops it (the buffer's
// write and the device's reception are aborted every 500 ms until the thread
// has ended). It takes no lock of its own: what it shares with the caller's
// thread lives in the channel state's atomic fields.

#include "QvChannel.h"
#include "QvExport.h"
#include "QvGrabber.h"
#include "QvThread.h"

class QvImageBuffer;

class QV_EXPORT QvGrabbingThread : public QvThread {
 public:
  QvGrabbingThread(const QvThread::Priority& priority, const QvChannel& channel, QvImageBuffer& buffer,
                   QvGrabber& grabber, QvGrabber::ChannelState& state);
  ~QvGrabbingThread() override;

 protected:
  uint32_t Run() override;

 private:
  QvChannel m_channel;
  QvImageBuffer& m_buffer;
  QvGrabber& m_grabber;
  QvGrabber::ChannelState& m_state;
};
