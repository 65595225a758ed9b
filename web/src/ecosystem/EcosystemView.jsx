// The ecosystem manager view: title, the four tabs and the content of the current one. State lives
// in the hooks of this folder; this component only composes them.
import { useMemo, useState } from 'react';
import { Folder, Server, Unplug, Zap } from 'lucide-react';
import { failureText } from '../common/failure_text.js';
import { useLanguage } from '../common/language.js';
import { alertBox } from './boxes.js';
import { native } from './native.js';
import { viewText } from './ecosystem_texts.js';
import { ecosystemActions } from './ecosystem_actions.js';
import { useEcosystemData } from './use_ecosystem_data.js';
import { useProviderAgents } from './use_provider_agents.js';
import { useGenerators } from './use_generators.js';
import { useExtensionForm } from './use_extension_form.js';
import { useOAuthForm } from './use_oauth_form.js';
import TabButtons from './TabButtons.jsx';
import ProjectsTab from './ProjectsTab.jsx';
import AnalysisTab from './AnalysisTab.jsx';
import ProductivityTab from './ProductivityTab.jsx';
import ImageStudio from './ImageStudio.jsx';
import PresentationPanel from './PresentationPanel.jsx';
import CodePanel from './CodePanel.jsx';
import DocumentPanel from './DocumentPanel.jsx';
import ExtensionsTab from './ExtensionsTab.jsx';
import FrontierAgents from './FrontierAgents.jsx';
import DiscoveredAgents from './DiscoveredAgents.jsx';
import SkillsTab from './SkillsTab.jsx';
import ConnectorsTab from './ConnectorsTab.jsx';
import AppsTab from './AppsTab.jsx';
import OAuthTab from './OAuthTab.jsx';
import './ecosystem.css';

async function openKeyPage(url) {
  try {
    await native.openInBrowser(url);
  } catch (err) {
    alertBox(failureText(err));
  }
}

export default function EcosystemView() {
  const language = useLanguage();
  const data = useEcosystemData();
  const { reload, setImages } = data;
  const actions = useMemo(
    () => ecosystemActions({ api: native, reload, setImages }),
    [reload, setImages],
  );
  const providers = useProviderAgents();
  const generators = useGenerators({ setImages });
  const extensionForm = useExtensionForm(actions.addExtension);
  const oauthForm = useOAuthForm(actions.setupOAuth);
  const [tab, setTab] = useState('projects');
  const [productivityTab, setProductivityTab] = useState('images');
  const [extensionsTab, setExtensionsTab] = useState('agents');

  const tabs = [
    { key: 'projects', label: viewText(language, 'projects'), icon: Folder },
    { key: 'analysis', label: ' 분석', icon: Server },
    { key: 'productivity', label: ' 생산성 도구', icon: Zap },
    { key: 'extensions', label: ' 확장', icon: Unplug },
  ];

  let content;
  if (tab === 'projects') {
    content = <ProjectsTab projects={data.projects} onAdd={actions.addProjectFromPicker} />;
  } else if (tab === 'analysis') {
    content = <AnalysisTab generators={generators} />;
  } else if (tab === 'productivity') {
    const panels = {
      images: (
        <ImageStudio images={data.images} generators={generators} onDelete={actions.deleteImage} />
      ),
      presentations: <PresentationPanel generators={generators} />,
      codes: <CodePanel generators={generators} />,
      documents: <DocumentPanel generators={generators} />,
    };
    content = (
      <ProductivityTab subTab={productivityTab} onSubTab={setProductivityTab}>
        {panels[productivityTab]}
      </ProductivityTab>
    );
  } else {
    const panels = {
      agents: (
        <>
          <FrontierAgents
            providers={providers}
            detected={data.detected}
            onOpenKeyPage={openKeyPage}
          />
          <DiscoveredAgents
            agents={data.agents}
            onInstall={actions.installAgent}
            onEnable={actions.enableAgent}
          />
        </>
      ),
      skills: <SkillsTab skills={data.skills} form={extensionForm} />,
      connectors: <ConnectorsTab connectors={data.connectors} form={extensionForm} />,
      apps: <AppsTab catalog={data.catalog} installedApps={data.installedApps} />,
      oauth: <OAuthTab services={data.oauthServices} form={oauthForm} />,
    };
    content = (
      <ExtensionsTab subTab={extensionsTab} onSubTab={setExtensionsTab}>
        {panels[extensionsTab]}
      </ExtensionsTab>
    );
  }

  return (
    <div className="ecosystem-view view-fade" data-testid="ecosystem-view">
      <div className="view-header">
        <h1 className="view-title">ULVO Ecosystem</h1>
        <p className="view-subtitle">{viewText(language, 'subtitle')}</p>
      </div>
      <TabButtons tabs={tabs} current={tab} onChoose={setTab} />
      <div className="eco-content">{content}</div>
    </div>
  );
}
