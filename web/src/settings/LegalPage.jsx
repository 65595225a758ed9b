// A legal text in a scrolling box, shown with its line breaks; its back link leads to the
// information page.
import { PageHeader } from './SettingsRow.jsx';

export default function LegalPage({ title, text, onBack }) {
  return (
    <div className="settings-page">
      <PageHeader title={title} onBack={onBack} />
      <div className="settings-legal" data-testid="legal-text">
        {text}
      </div>
    </div>
  );
}
