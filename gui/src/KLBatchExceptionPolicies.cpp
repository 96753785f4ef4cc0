/*
 * Shows five policies of the batch manager as groups of radio buttons. A table per group ties each
 * button to the manager's number, so showing and reading a policy work the same way for all five.
 * Values flow from the manager to the page at start, on Reject and on its change signals, and back
 * to the manager on Accept. Without a manager the page keeps the form's initial state and Accept
 * and Reject do nothing.
 */
#include "KLBatchExceptionPolicies.h"

#include "ui_KLBatchExceptionPolicies.h"

class KLBatchExceptionPolicies::Private
{
public:
    // The buttons of one policy in the order they are read, each with its
    // number, and the number read when none is selected.
    struct PoliciesGroup
    {
        QList<QPair<QRadioButton*, int>> buttons;
        int none = 0;

        // A number that no button carries leaves the selection as it is.
        void Show(int value) const
        {
            for (const auto& button : buttons)
                if (button.second == value)
                    button.first->setChecked(true);
        }

        // Falls back to the group's default number, so Accept has a value to write even with no
        // button selected.
        int Selected() const
        {
            for (const auto& button : buttons)
                if (button.first->isChecked())
                    return button.second;
            return none;
        }
    };

    explicit Private(KLBatchExceptionPolicies* page)
        : q(page)
    {
    }

    void Init()
    {
        form.setupUi(q);
        // The second number in each pair is cast to the manager's enumeration in Accept and
        // compared with its values in Show, so it must follow that enumeration. The trailing 2
        // makes asking the answer when nothing is selected.
        input = {{{form.m_pInputAsk, 2}, {form.m_pInputSkip, 0}, {form.m_pInputStop, 1}}, 2};
        processing = {{{form.m_pProcessingAsk, 2}, {form.m_pProcessingSkip, 0}, {form.m_pProcessingStop, 1}}, 2};
        output = {{{form.m_pOutputAsk, 2}, {form.m_pOutputSkip, 0}, {form.m_pOutputStop, 1}}, 2};
        writeToFormat = {
            {{form.m_pWriteToFormatAsk, 2}, {form.m_pWriteToFormatSkipAll, 0}, {form.m_pWriteToFormatStop, 1}}, 2};
        // Naming has a fourth choice and its own numbering: 0 is overwrite here, and skip, stop
        // and ask are each one higher than in the other groups.
        naming = {{{form.m_pNameAsk, 3}, {form.m_pNameSkip, 1}, {form.m_pNameStop, 2}, {form.m_pNameOverwrite, 0}}, 3};
        KLBatchManager* manager = KLBatchManager::Instance();
        if (!manager)
            return;
        // Shows the present values first; the signals connected below report only later changes.
        ShowManagerPolicies(manager);
        connect(manager, &KLBatchManager::InputPolicyChanged, q, &KLBatchExceptionPolicies::OnInputPolicyChanged);
        connect(manager, &KLBatchManager::OutputPolicyChanged, q, &KLBatchExceptionPolicies::OnOutputPolicyChanged);
        connect(manager, &KLBatchManager::ProcessingPolicyChanged, q,
                &KLBatchExceptionPolicies::OnProcessingPolicyChanged);
        connect(manager, &KLBatchManager::NamingPolicyChanged, q, &KLBatchExceptionPolicies::OnNamingPolicyChanged);
        connect(manager, &KLBatchManager::WriteToFormatChanged, q,
                &KLBatchExceptionPolicies::OnWriteToFormatPolicyChanged);
    }

    // Used both to fill the page at start and to throw away unsaved choices on Reject.
    void ShowManagerPolicies(const KLBatchManager* manager)
    {
        input.Show(manager->GetInputPolicy());
        output.Show(manager->GetOutputPolicy());
        processing.Show(manager->GetProcessingPolicy());
        naming.Show(manager->GetNamingPolicy());
        writeToFormat.Show(manager->GetWriteToFormatPolicy());
    }

    KLBatchExceptionPolicies* q;
    Ui::BatchExceptionPolicies form;
    PoliciesGroup input;
    PoliciesGroup processing;
    PoliciesGroup output;
    PoliciesGroup writeToFormat;
    PoliciesGroup naming;
};

KLBatchExceptionPolicies::KLBatchExceptionPolicies(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private(this))
{
    d->Init();
}

KLBatchExceptionPolicies::~KLBatchExceptionPolicies()
{
    delete d;
}

void KLBatchExceptionPolicies::Accept()
{
    KLBatchManager* manager = KLBatchManager::Instance();
    if (!manager)
        return;
    // If a setter announces its change at once, the matching slot selects the button that was just
    // read. It touches that one group, so choices not yet written survive until their own line.
    manager->SetInputPolicy(KLBatchManager::InputPolicy(d->input.Selected()));
    manager->SetOutputPolicy(KLBatchManager::OutputPolicy(d->output.Selected()));
    manager->SetProcessingPolicy(KLBatchManager::ProcessingPolicy(d->processing.Selected()));
    manager->SetNamingPolicy(KLBatchManager::NamingPolicy(d->naming.Selected()));
    manager->SetWriteToFormatPolicy(KLBatchManager::WriteToFormatPolicy(d->writeToFormat.Selected()));
}

void KLBatchExceptionPolicies::Reject()
{
    // The manager was not changed by clicks on the page, so it still holds the values to go back
    // to.
    if (const KLBatchManager* manager = KLBatchManager::Instance())
        d->ShowManagerPolicies(manager);
}

void KLBatchExceptionPolicies::OnInputPolicyChanged(KLBatchManager::InputPolicy policy)
{
    // A change made elsewhere while the page is open replaces an unsaved choice in this group; the
    // other groups keep theirs. The slots below work alike.
    d->input.Show(policy);
}

void KLBatchExceptionPolicies::OnOutputPolicyChanged(KLBatchManager::OutputPolicy policy)
{
    d->output.Show(policy);
}

void KLBatchExceptionPolicies::OnProcessingPolicyChanged(KLBatchManager::ProcessingPolicy policy)
{
    d->processing.Show(policy);
}

void KLBatchExceptionPolicies::OnNamingPolicyChanged(KLBatchManager::NamingPolicy policy)
{
    d->naming.Show(policy);
}

void KLBatchExceptionPolicies::OnWriteToFormatPolicyChanged(KLBatchManager::WriteToFormatPolicy policy)
{
    d->writeToFormat.Show(policy);
}
