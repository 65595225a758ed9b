// The connectors sub-tab: the card that opens the add form, then one card per connector.
import { Unplug } from 'lucide-react';
import ExtensionForm from './ExtensionForm.jsx';

export default function ConnectorsTab({ connectors, form }) {
  return (
    <section className="eco-section" data-testid="connectors-tab">
      {form.open === 'connector' && (
        <ExtensionForm
          title="커넥터 연결"
          placeholders={['이름 (예: My Slack)', '종류 (예: github, slack)']}
          submitLabel="연결"
          form={form}
        />
      )}
      <div className="eco-grid">
        <button
          type="button"
          className="eco-card eco-add-card"
          onClick={() => form.show('connector')}
        >
          <Unplug size={24} />
          <span>커넥터 연결</span>
        </button>
        {connectors.map((connector, i) => (
          <div className="eco-card connector-card" key={`${connector.id}-${i}`}>
            <div className="eco-status">{`● ${String(connector.status).toUpperCase()}`}</div>
            <div className="eco-card-title">{connector.name}</div>
            <div className="eco-dim">{connector.service_type}</div>
          </div>
        ))}
      </div>
    </section>
  );
}
