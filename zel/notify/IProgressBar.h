// zel::lib::IProgressBar: the application's progress display. The
// application implements it once; constructing the object registers it and
// Instance() hands it to whichever code runs a long task. The library keeps
// the registration only and calls none of the operations.
//
// Registration: the last progress bar constructed wins; a copy does not
// register; destroying the registered bar leaves none registered, while
// destroying one that no longer holds the place leaves the newer bar
// registered (Instance() never hands out a destroyed object).
// Construct, destroy and use it on the user-interface thread.
#pragma once
#include "zel/export.h"
#include "zel/frame/MInstanceSlot.h"
#include "zel/platform/CString.h"

namespace zel::lib {

class ZEL_API IProgressBar {
public:
    // The registered progress bar, or null.
    static IProgressBar* Instance();

    virtual ~IProgressBar();

    // What the operations mean to a task that reports progress; the
    // application decides how they look.
    // Opens the display with a title and a range of positions; the position
    // starts at lower. Non-zero when it opened.
    virtual int BeginProgress(const char* title, int lower, int upper) = 0;
    // Closes the display.
    virtual void EndProgress() = 0;
    // True between BeginProgress and EndProgress.
    virtual bool IsActive() const = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void GetRange(int& lower, int& upper) const = 0;
    // Sets the position; returns the previous one.
    virtual int SetPos(int pos) = 0;
    virtual int GetPos() const = 0;
    // Moves the position by delta; returns the previous one.
    virtual int OffsetPos(int delta) = 0;
    // Sets the increment of StepIt; returns the previous one.
    virtual int SetStep(int step) = 0;
    // Advances by the step; returns the previous position.
    virtual int StepIt() = 0;
    virtual void SetTitle(const char* title) = 0;
    // The status line under the bar.
    virtual void SetText(const char* text) = 0;
    virtual CString GetText() const = 0;
    // Position as a percentage of the range (0 to 100).
    virtual void SetPercent(double percent) = 0;
    virtual double GetPercent() const = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsVisible() const = 0;
    // Offers the user a cancel button.
    virtual void EnableCancel(bool enable) = 0;
    // True once the user asked to cancel; the task polls it.
    virtual bool IsCancelled() const = 0;
    virtual void ResetCancel() = 0;
    // Nested stages: the range of the current stage becomes the share weight
    // (0 to 1) of the enclosing one until PopStage.
    virtual void PushStage(const char* text, double weight) = 0;
    virtual void PopStage() = 0;

protected:
    // Registers this object, replacing any other.
    IProgressBar();
    IProgressBar(const IProgressBar& other);
    IProgressBar& operator=(const IProgressBar&) = default;
    // The registration (Get() is what Instance() answers).
    static MInstanceSlot<IProgressBar, InstanceRule::LastWins> m_pInstance;
};

}  // namespace zel::lib
