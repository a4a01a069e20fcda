#pragma once

// The model of one page of the camera's configuration dialog: what the page
// shows and edits, free of widgets. The camera fills a page before the sheet
// runs (AddPropertyPage) and reads it back when the page is applied
// (OnApply); the page's view in the camera library's dialog library binds
// its controls to the model and calls the model's rules. A page knows its
// dialog template (its help ids derive from it), its caption, the camera it
// was made for and, once added, its sheet. Used on the dialog's thread only,
// unless a page says otherwise.

#include <cstdint>
#include <functional>
#include <string>

#include "QvExport.h"

class QvCameraInterface;
class QvPropertySheet;

class QV_EXPORT QvPropertyPage {
 public:
  QvPropertyPage(uint32_t templateId, std::string caption, QvCameraInterface* camera);
  virtual ~QvPropertyPage();
  QvPropertyPage(const QvPropertyPage&) = delete;
  QvPropertyPage& operator=(const QvPropertyPage&) = delete;

  uint32_t GetTemplateId() const { return m_templateId; }
  const std::string& GetCaption() const { return m_caption; }
  QvCameraInterface* GetCamera() const { return m_camera; }
  // The sheet the page was added to; null before.
  QvPropertySheet* GetSheet() const { return m_sheet; }

  // The help context id of a control of the page's template.
  uint32_t HelpId(uint32_t controlId) const { return HelpId(m_templateId, controlId); }
  static constexpr uint32_t HelpId(uint32_t templateId, uint32_t controlId) {
    return 0x80000000u + templateId * 65536u + controlId;
  }

  // True when the page's class lives in another library than the camera
  // library (a page of a camera type from a plug-in).
  bool IsFromOtherModule() const;

  // The view of a page that the camera library's dialogs do not know: a new
  // QWidget* for the parent widget `parent`, made by the page's own library.
  // Null, the default, shows an empty page under the caption.
  virtual void* CreateView(void* parent);

  // The platform's modified mark of the page (it enables the sheet's Apply
  // button): the view installs the function that sets it.
  void SetModified(bool modified);
  void SetModifiedHook(std::function<void(bool)> hook) { m_modifiedHook = std::move(hook); }

 protected:
  // For a page whose caption follows from its template.
  void SetCaption(std::string caption) { m_caption = std::move(caption); }

 private:
  friend class QvPropertySheet;

  uint32_t m_templateId;
  std::string m_caption;
  QvCameraInterface* m_camera;
  QvPropertySheet* m_sheet = nullptr;
  std::function<void(bool)> m_modifiedHook;
};
